#pragma once

#include <QAbstractTableModel>
#include <cstdint>

#include "document/line_list.h"

namespace stravo {

/// The grid's view of the line list: two columns, "Old Line" and "New Line", one row per
/// line. It keeps no texts and no per-row state: each cell's text, whether its row is changed
/// (kRowChangedRole, which the grid shades in its palette's colours), the mark of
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
    /// Whether the cell's row is shaded: true when its New Line differs from its Old Line.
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
