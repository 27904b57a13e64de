/*
 * Serves a two-column table straight from a line list and keeps no text of its own. data() picks a
 * helper by role, and the helpers read and decode the list at that moment. Changes travel the
 * other way: the list calls the listener set in the constructor, and ListUpdated turns the change
 * into a reset, or into dataChanged and inserted rows. It decides by shownRows_ and
 * shownRemovals_, the state last told to the view. rowCount() reports shownRows_, not the list's
 * own count, so that the view sees the count change only between the begin and end calls.
 */
#include "app/line_grid_model.h"

#include <algorithm>
#include <climits>

#include "app/row_colours.h"
#include "app/row_text.h"
#include "app/text_mark.h"
#include "document/text_clusters.h"
#include "document/text_encoding.h"
#include "operations/changed_span.h"

namespace stravo {

namespace {

constexpr int kColumnCount = 2;

// Qt counts rows in int, so lines past INT_MAX get no row: 3,000,000,000 lines give 2,147,483,647
// rows.
int ShowableRows(std::uint32_t lineCount) {
    return static_cast<int>(std::min<std::uint32_t>(lineCount, INT_MAX));
}

/// The text as shown: all of it, or the whole characters that fit kMaxShownBytes and an
/// ellipsis.
QString Decode(std::string_view text, TTextEncoding encoding) {
    const std::size_t shown = WholeCharsWithin(text, TLineGridModel::kMaxShownBytes, encoding);
    QString result = QString::fromStdU16String(DecodeText(text.substr(0, shown), encoding));
    if (shown < text.size()) result += QChar(u'\u2026');
    return result;
}

}  // namespace

TLineGridModel::TLineGridModel(TLineList& lines, QObject* parent)
    : QAbstractTableModel(parent),
      lines_(lines),
      shownRows_(ShowableRows(lines.LineCount())),
      shownRemovals_(lines.RemovalGeneration()) {
    lines_.SetUpdateListener([this] { ListUpdated(); });
}

// The listener holds `this`, so the list must let go of it before the model is gone.
TLineGridModel::~TLineGridModel() { lines_.SetUpdateListener(nullptr); }

int TLineGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int TLineGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TLineGridModel::data(const QModelIndex& index, int role) const {
    // Painting must never fail: a cell that cannot be worked out is painted plain.
    try {
        // The row is checked against the list, not shownRows_: while an update is still open the
        // list may already be shorter than what the view shows.
        if (!index.isValid() || static_cast<std::uint32_t>(index.row()) >= lines_.LineCount()) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return VTGetText(index.row(), index.column());
            case kRowChangedRole:
                return VTBeforeCellPaint(index.row());
            case Qt::ToolTipRole:
                return RowToolTip(lines_, static_cast<std::uint32_t>(index.row()));
            case kTextMarkRole:
                return index.column() == 1 ? ChangedTextMark(index.row()) : QVariant();
            default:
                return {};
        }
    } catch (...) {
        return {};
    }
}

QVariant TLineGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return QStringLiteral("Old Line");
        case 1:
            return QStringLiteral("New Line");
        default:
            return {};
    }
}

Qt::ItemFlags TLineGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return index.column() == 1 ? flags | Qt::ItemIsEditable : flags;
}

QString TLineGridModel::VTGetText(int row, int column) const {
    const auto at = static_cast<std::uint32_t>(row);
    return Decode(column == 0 ? lines_.OldLineAt(at) : lines_.NewLineAt(at), lines_.Encoding());
}

QVariant TLineGridModel::VTBeforeCellPaint(int row) const {
    return lines_.IsChangedAt(static_cast<std::uint32_t>(row));
}

QVariant TLineGridModel::ChangedTextMark(int row) const {
    const auto at = static_cast<std::uint32_t>(row);
    if (!lines_.IsChangedAt(at)) return {};
    const std::string_view text = lines_.NewLineAt(at);
    const TTextEncoding encoding = lines_.Encoding();
    const TChangedSpan span = ChangedSpan(lines_.OldLineAt(at), text, encoding);
    // Only what is shown is marked; a change past the cut leaves the shown text unmarked.
    const std::size_t shown = WholeCharsWithin(text, kMaxShownBytes, encoding);
    // With 4096 of 5000 bytes shown, a change that starts at byte 4096 or later gives no mark. In
    // a text shown whole, a start at its very end is kept: it marks where a tail was taken out.
    if (span.begin > shown || (span.begin == shown && shown < text.size())) return {};
    // Both ends are where characters start.
    const auto units = [&](std::size_t bytes) {
        // Marks count UTF-16 units, not bytes: after a letter that takes two bytes in UTF-8 the
        // next place is 1, not 2.
        return static_cast<int>(DecodedLength(text.substr(0, bytes), encoding));
    };
    const TTextMark mark{units(span.begin), units(std::min(span.end, shown))};
    return QVariant::fromValue(mark);
}

void TLineGridModel::ListUpdated() noexcept {
    try {
        const int rows = ShowableRows(lines_.LineCount());
        // An equal count does not prove that the rows are the same: three lines removed and three
        // added leave it as it was, and only the removal generation tells.
        if (lines_.RemovalGeneration() != shownRemovals_ || rows < shownRows_) {
            beginResetModel();
            shownRows_ = rows;
            shownRemovals_ = lines_.RemovalGeneration();
            endResetModel();
        } else {
            // Texts of the rows already shown may have changed: one signal covers them all,
            // and the view repaints only what it shows.
            if (shownRows_ > 0) {
                emit dataChanged(index(0, 0), index(shownRows_ - 1, kColumnCount - 1),
                                 {Qt::DisplayRole, kRowChangedRole});
            }
            // With 10 rows shown and 15 in the list, rows 10 to 14 are inserted. shownRows_ must
            // still be 10 at the begin call and 15 at the end call.
            if (rows > shownRows_) {
                beginInsertRows(QModelIndex(), shownRows_, rows - 1);
                shownRows_ = rows;
                endInsertRows();
            }
        }
        emit Refreshed();
    } catch (...) {
        // Out of memory while the view updates: it goes on showing what it last knew.
    }
}

}  // namespace stravo
