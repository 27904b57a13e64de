#pragma once

// Rows of a TLineList put in and read back as (OldLine, NewLine) pairs, for tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/line_list.h"
#include "tests/support/line_handles.h"

namespace stravo::testing_rows {

using Rows = std::vector<std::pair<std::string, std::string>>;

inline void Fill(TLineList& list, const Rows& rows) {
    for (const auto& [oldText, newText] : rows) list.AppendLine(oldText, newText);
}

inline void FillSame(TLineList& list, const std::vector<std::string>& lines) {
    for (const auto& line : lines) list.AppendLine(line, line);
}

/// The rows' NewLine texts, in order.
inline std::vector<std::string> NewLines(const TLineList& list) {
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.NewLineAt(i));
    return lines;
}

/// The rows in list order, walked first to last; checks that Index counts from 0.
inline Rows Snapshot(TLineList& list) {
    Rows rows;
    for (TLineData row = FirstLine(list); row; row = NextLine(list, row)) {
        EXPECT_EQ(row.Index(), rows.size());
        rows.emplace_back(row.OldLine(), row.NewLine());
    }
    EXPECT_EQ(rows.size(), list.LineCount());
    return rows;
}

/// Counts how often the outermost update bracket closes, i.e. how often the grid redraws.
class RedrawCounter {
  public:
    explicit RedrawCounter(TLineList& list) {
        list.SetUpdateListener([this] { ++count_; });
    }
    int Count() const { return count_; }

  private:
    int count_ = 0;
};

}  // namespace stravo::testing_rows
