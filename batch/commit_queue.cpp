/*
 * Collects staged results from several threads and commits them in batches on one thread. Add
 * blocks when the bound is reached; Run takes all that waits, commits it without holding the lock,
 * reports each file and then makes room again. Finish lets Run empty the queue before it ends.
 */
#include "batch/commit_queue.h"

#include <chrono>

namespace stravo::batch {
namespace {

constexpr auto kGatherFor = std::chrono::milliseconds(50);

}  // namespace

// thread_ is the last member declared, so the mutex, the condition and the queue exist before Run
// touches them.
TCommitQueue::TCommitQueue(std::size_t mostWaiting, TDone done)
    : mostWaiting_(mostWaiting > 0 ? mostWaiting : 1),
      done_(std::move(done)),
      thread_([this] { Run(); }) {}

TCommitQueue::~TCommitQueue() { Finish(); }

void TCommitQueue::Add(std::size_t file, TStagedReplace staged) {
    std::unique_lock lock(mutex_);
    // Results in the thread's hands count too, since their files may still be open.
    changed_.wait(lock, [&] { return waiting_.size() + inHand_ < mostWaiting_; });
    waiting_.emplace_back(file, std::move(staged));
    changed_.notify_all();
}

void TCommitQueue::Finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    // The destructor calls Finish again after an explicit call; the second time there is nothing
    // left to join.
    if (thread_.joinable()) thread_.join();
}

void TCommitQueue::Run() {
    for (;;) {
        std::vector<std::pair<std::size_t, TStagedReplace>> taken;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !waiting_.empty() || finishing_; });
            // Empty here means finishing, so the thread leaves with nothing undone.
            if (waiting_.empty()) return;
            // A flush of the disk costs about as much for one file as for many: the first
            // result waits a little for more to join it.
            changed_.wait_until(lock, std::chrono::steady_clock::now() + kGatherFor,
                                [&] { return waiting_.size() * 2 >= mostWaiting_ || finishing_; });
            taken.swap(waiting_);
            inHand_ = taken.size();
        }
        std::vector<TStagedReplace> staged;
        staged.reserve(taken.size());
        for (auto& [file, replace] : taken) staged.push_back(std::move(replace));
        std::vector<std::exception_ptr> failures;
        try {
            failures = CommitReplaces(staged);
        } catch (...) {
            // A throw from the whole commit is charged to each file in it, which keeps failures as
            // long as taken.
            failures.assign(staged.size(), std::current_exception());
        }
        staged.clear();  // their files closed before more may come
        for (std::size_t i = 0; i < taken.size(); ++i) done_(taken[i].first, failures[i]);
        {
            const std::lock_guard lock(mutex_);
            inHand_ = 0;
        }
        changed_.notify_all();
    }
}

}  // namespace stravo::batch
