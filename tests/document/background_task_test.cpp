/*
 * Checks that a background task passes on its work's exception, stops when destroyed, and reports
 * progress to a waiting thread.
 */
#include "document/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace stravo {
namespace {

TEST(BackgroundTaskTest, JoinHandsOverWhatTheWorkThrew) {
    TBackgroundTask task;
    ASSERT_TRUE(
        task.Start([](const std::stop_token&) { throw std::runtime_error("read failed"); }));
    EXPECT_THROW(task.Join(), std::runtime_error);
    EXPECT_NO_THROW(task.Join());  // handed over once
}

// `stopped` lives outside the block, so it can be read after the destructor. It is true only if
// that destructor requested the stop and waited for the work to end.
TEST(BackgroundTaskTest, EndingTheTaskStopsWorkThatWouldRunOn) {
    std::atomic<bool> stopped{false};
    {
        TBackgroundTask task;
        ASSERT_TRUE(task.Start([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) std::this_thread::yield();
            stopped = true;
        }));
    }
    EXPECT_TRUE(stopped);
}

TEST(BackgroundTaskTest, ProgressWakesTheWaiterForEachRiseAndAtTheEnd) {
    TProgress progress;
    TBackgroundTask producer;
    ASSERT_TRUE(producer.Start([&](const std::stop_token&) {
        // Marks the end when the work returns; without it the loop below would wait forever.
        const TFinalOnExit final(progress);
        for (std::uint64_t n = 1; n <= 1000; ++n) progress.Publish(n * 3);
    }));
    std::uint64_t seen = 0;
    for (;;) {
        const TProgress::TSeen now = progress.WaitBeyond(seen);
        // Equality is allowed because the final mark can arrive without a new rise. Several rises
        // may also be seen as one.
        ASSERT_GE(now.count, seen);
        seen = now.count;
        if (now.final) break;
    }
    producer.Join();
    EXPECT_EQ(seen, 3000u);
}

TEST(BackgroundTaskTest, PublishingKeepsTheFinalMark) {
    TProgress progress;
    progress.MarkFinal();
    progress.Publish(7);
    const TProgress::TSeen now = progress.WaitBeyond(7);  // final: returns at once
    EXPECT_TRUE(now.final);
    EXPECT_EQ(now.count, 7u);
}

}  // namespace
}  // namespace stravo
