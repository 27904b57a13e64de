#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "document/safe_replace.h"

namespace stravo::batch {

/// Puts the results of a batch in place on a thread of its own, as many at a time as have
/// come while it put the ones before in place: one flush of the disk serves them all, while
/// the jobs go on writing the next.
class TCommitQueue {
  public:
    /// Tells `done` of each file put in place, or of what made it fail; at most
    /// `mostWaiting` results wait at a time (each holds open files).
    using TDone = std::function<void(std::size_t file, const std::exception_ptr& failure)>;
    TCommitQueue(std::size_t mostWaiting, TDone done);
    /// Puts the rest in place.
    ~TCommitQueue();
    TCommitQueue(const TCommitQueue&) = delete;
    TCommitQueue& operator=(const TCommitQueue&) = delete;

    /// Hands over the result of file number `file`; waits while too many wait already.
    void Add(std::size_t file, TStagedReplace staged);
    /// Returns once every result handed over is in place or failed.
    void Finish();

  private:
    void Run();

    std::size_t mostWaiting_;
    TDone done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::size_t, TStagedReplace>> waiting_;
    std::size_t inHand_ = 0;  // taken by the thread, not yet done
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace stravo::batch
