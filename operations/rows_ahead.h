#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

#include "document/background_task.h"
#include "document/line_list.h"
#include "document/text_sink.h"
#include "document/virtual_buffer.h"
#include "operations/pattern_engine.h"

namespace stravo {

/// A pattern replace of the rows from one row on, worked out on a second thread with its own
/// matcher while the calling thread replaces the rows before it; the calling thread's pass
/// then takes each result in turn. The rows are only read.
class TRowsAhead {
  public:
    /// Starts on rows `from` to the last; Started() tells whether a thread could be had.
    TRowsAhead(const TLineList& list, const TPattern& pattern, std::uint32_t from);
    /// Stops the thread and waits for it.
    ~TRowsAhead();
    TRowsAhead(const TRowsAhead&) = delete;
    TRowsAhead& operator=(const TRowsAhead&) = delete;

    bool Started() const { return started_; }
    /// Appends the result for `row` (from the first row on), waiting for it; throws what
    /// the thread threw on that row. May be asked again for the same row.
    void AppendResult(std::uint32_t row, TTextSink& out);

  private:
    void Run(const std::stop_token& stop);

    const TLineList& list_;
    TPatternMatcher matcher_;
    std::uint32_t from_;
    TVirtualBuffer texts_;             // the results one after the other; they never move
    std::vector<std::uint64_t> ends_;  // per row from `from_`: where its result ends
    TProgress done_;                   // rows whose result is there
    std::exception_ptr failure_;       // set before done_ is marked final
    bool started_ = false;
    TBackgroundTask task_;  // last: stopped and joined before the rest goes
};

}  // namespace stravo
