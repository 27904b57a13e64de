#include "app/line_grid_model.h"

#include <QBrush>
#include <algorithm>
#include <climits>

#include "document/text_clusters.h"
#include "document/text_encoding.h"

namespace stravo {

namespace {

constexpr int kColumnCount = 2;

int ShowableRows(std::uint32_t lineCount) {
    return static_cast<int>(std::min<std::uint32_t>(lineCount, INT_MAX));
}

QString Decode(std::string_view text, TTextEncoding encoding) {
    const bool cut = text.size() > TLineGridModel::kMaxShownBytes;
    if (encoding == TTextEncoding::Utf8) {
        // Cut before the first character (the whole cluster) that does not fit.
        std::size_t end = text.size();
        if (cut) {
            end = 0;
            for (;;) {
                const std::size_t next = Utf8ClusterEnd(text, end);
                if (next > TLineGridModel::kMaxShownBytes) break;
                end = next;
            }
        }
        QString result = QString::fromStdU16String(DecodeText(text.substr(0, end), encoding));
        if (cut) result += QChar(u'\u2026');
        return result;
    }
    if (cut) text = text.substr(0, TLineGridModel::kMaxShownBytes);
    QString result(static_cast<qsizetype>(text.size() + (cut ? 1 : 0)), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char byte : text) {
        *out++ = QChar(ShownWindows1252Byte(static_cast<unsigned char>(byte)));
    }
    if (cut) *out = QChar(u'\u2026');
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
        if (!index.isValid() || static_cast<std::uint32_t>(index.row()) >= lines_.LineCount()) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return VTGetText(index.row(), index.column());
            case Qt::BackgroundRole:
                return VTBeforeCellPaint(index.row());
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString TLineGridModel::VTGetText(int row, int column) const {
    const auto at = static_cast<std::uint32_t>(row);
    return Decode(column == 0 ? lines_.OldLineAt(at) : lines_.NewLineAt(at), lines_.Encoding());
}

QVariant TLineGridModel::VTBeforeCellPaint(int row) const {
    if (!lines_.IsChangedAt(static_cast<std::uint32_t>(row))) return {};
    return QBrush(ChangedRowColour);
}

void TLineGridModel::ListUpdated() noexcept {
    try {
        const int rows = ShowableRows(lines_.LineCount());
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
                                 {Qt::DisplayRole, Qt::BackgroundRole});
            }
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
