#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <cstdint>

#include "document/line_list.h"

namespace stravo {

/// The fill of both cells of a changed row.
inline const QColor ChangedRowColour{0xCC, 0xEA, 0xFF};
/// The text of a changed row: dark on its light fill, whatever the palette.
inline const QColor ChangedRowTextColour{0x00, 0x00, 0x00};

/// The grid's view of the line list: two columns, "Old Line" and "New Line", one row per
/// line. It keeps no texts and no per-row state: each cell's text and shading, the mark of
/// what changed in a New Line (kTextMarkRole) and a row's tooltip come from the list when Qt
/// asks for them. The New Line is editable. The view is told about the list once, when the
/// outermost update bracket closes.
class TLineGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    /// At most this many bytes of a line are handed to the view, so that a very long line
    /// still paints at once; a cut text ends with an ellipsis.
    static constexpr std::size_t kMaxShownBytes = 4096;

    /// Listens to `lines` (its one update listener) until destroyed; `lines` must outlive it.
    explicit TLineGridModel(TLineList& lines, QObject* parent = nullptr);
    ~TLineGridModel() override;
    TLineGridModel(const TLineGridModel&) = delete;
    TLineGridModel& operator=(const TLineGridModel&) = delete;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The text of a cell: OldLine (column 0) or NewLine (column 1), decoded in the list's
    /// encoding and cut after kMaxShownBytes.
    QString VTGetText(int row, int column) const;
    /// The fill of a cell: ChangedRowColour when its row is changed, none otherwise.
    QVariant VTBeforeCellPaint(int row) const;
    /// The part of a changed row's shown New Line that differs from its Old Line, as a
    /// TTextMark; none for an unchanged row.
    QVariant ChangedTextMark(int row) const;

  signals:
    /// The view has been brought up to the list, once per outermost update bracket.
    void Refreshed();

  private:
    /// Brings the view up to the list as it now stands, in one step.
    void ListUpdated() noexcept;

    TLineList& lines_;
    int shownRows_ = 0;
    std::uint64_t shownRemovals_ = 0;
};

}  // namespace stravo
