#pragma once

// Handles that follow the rows of a TLineList, and the walk over its rows with them, for
// tests: a handle keeps pointing at the same row, whatever is appended or removed elsewhere,
// for as long as that row is in the list; once the row is removed, or undo or redo puts back
// whole rows, the handle is none.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "document/line_list.h"

namespace stravo {

class TLineHandles;

/// A handle to one row of a TLineList. A default-constructed handle is none.
class TLineData {
  public:
    TLineData() = default;
    TLineData(const TLineData& other) {
        if (other.list_ != nullptr) Attach(other.list_, other.index_);
    }
    TLineData& operator=(const TLineData& other) {
        if (this != &other) {
            Detach();
            if (other.list_ != nullptr) Attach(other.list_, other.index_);
        }
        return *this;
    }
    ~TLineData() { Detach(); }

    explicit operator bool() const { return list_ != nullptr; }
    /// Same list, same row.
    bool operator==(const TLineData& other) const {
        return list_ == other.list_ && (list_ == nullptr || index_ == other.index_);
    }

    /// The line as loaded; never changes.
    std::string_view OldLine() const { return List().OldLineAt(index_); }
    /// The line as edited.
    std::string_view NewLine() const { return List().NewLineAt(index_); }
    void SetNewLine(std::string_view text) { List().SetNewLineAt(index_, text); }
    /// The row's position in the list, counting from 0.
    std::uint32_t Index() const { return index_; }
    /// OldLine and NewLine differ in length or in a byte.
    bool IsChanged() const { return List().IsChangedAt(index_); }

    /// A handle to row `index` of `list`.
    TLineData(TLineList& list, std::uint32_t index) { Attach(&list, index); }
    /// The list of a handle that is not none.
    TLineList& List() const {
        if (list_ == nullptr) throw std::logic_error("no row");
        return *list_;
    }

  private:
    friend class TLineHandles;
    void Attach(TLineList* list, std::uint32_t index);
    void Detach();

    TLineList* list_ = nullptr;
    TLineHandles* handles_ = nullptr;
    std::uint32_t index_ = 0;
    TLineData* prev_ = nullptr;
    TLineData* next_ = nullptr;
};

/// The live handles of one list, which it tells where rows go.
class TLineHandles final : public TRowWatcher {
  public:
    ~TLineHandles() override { RowsReplaced(); }

    /// The handles of `list`, made and given to it when it has none.
    static TLineHandles& Of(TLineList& list) {
        if (list.RowWatcher() == nullptr) list.SetRowWatcher(std::make_unique<TLineHandles>());
        return static_cast<TLineHandles&>(*list.RowWatcher());
    }

    std::vector<std::uint32_t> WatchedRows() const override {
        std::vector<std::uint32_t> rows;
        for (const TLineData* h = first_; h != nullptr; h = h->next_) rows.push_back(h->index_);
        return rows;
    }
    void RowsMoved(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& moves) override {
        for (TLineData* h = first_; h != nullptr;) {
            TLineData* next = h->next_;
            const auto move = std::lower_bound(
                moves.begin(), moves.end(), std::pair<std::uint32_t, std::uint32_t>(h->index_, 0));
            if (move != moves.end() && move->first == h->index_) {
                if (move->second == TLineList::kMaxLines) {
                    h->Detach();
                } else {
                    h->index_ = move->second;
                }
            }
            h = next;
        }
    }
    void RowsReplaced() override {
        while (first_ != nullptr) first_->Detach();
    }

  private:
    friend class TLineData;
    void Add(TLineData* handle) {
        handle->prev_ = nullptr;
        handle->next_ = first_;
        if (first_ != nullptr) first_->prev_ = handle;
        first_ = handle;
    }
    void Remove(TLineData* handle) {
        if (handle->prev_ != nullptr) {
            handle->prev_->next_ = handle->next_;
        } else {
            first_ = handle->next_;
        }
        if (handle->next_ != nullptr) handle->next_->prev_ = handle->prev_;
        handle->prev_ = handle->next_ = nullptr;
    }

    TLineData* first_ = nullptr;
};

inline void TLineData::Attach(TLineList* list, std::uint32_t index) {
    list_ = list;
    index_ = index;
    handles_ = &TLineHandles::Of(*list);
    handles_->Add(this);
}

inline void TLineData::Detach() {
    if (list_ == nullptr) return;
    handles_->Remove(this);
    list_ = nullptr;
    handles_ = nullptr;
    index_ = 0;
}

inline TLineData FirstLine(TLineList& list) {
    return list.LineCount() == 0 ? TLineData() : TLineData(list, 0);
}

inline TLineData LastLine(TLineList& list) {
    return list.LineCount() == 0 ? TLineData() : TLineData(list, list.LineCount() - 1);
}

inline TLineData NextLine(TLineList& list, const TLineData& row) {
    if (!row || &row.List() != &list || row.Index() + 1 >= list.LineCount()) return {};
    return {list, row.Index() + 1};
}

inline TLineData PreviousLine(TLineList& list, const TLineData& row) {
    if (!row || &row.List() != &list || row.Index() == 0) return {};
    return {list, row.Index() - 1};
}

/// Removes the row; later rows move up and their Index drops by one. `row` becomes none.
inline void RemoveLine(TLineList& list, TLineData& row) {
    if (!row || &row.List() != &list) throw std::invalid_argument("not a row of this list");
    const std::uint32_t gone = row.Index();
    list.RemoveLinesIf([gone](std::uint32_t index) { return index == gone; });
}

}  // namespace stravo
