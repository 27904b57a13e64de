#include "document/prefault_thread.h"
#include "document/virtual_buffer.h"

#include <sys/mman.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace stravo {
namespace {

/// A private anonymous mapping, writable, unmapped at the end of the test.
class Mapping {
  public:
    explicit Mapping(std::size_t length)
        : length_(length),
          base_(static_cast<char*>(
              mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
    ~Mapping() {
        if (base_ != MAP_FAILED) munmap(base_, length_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    bool Valid() const { return base_ != MAP_FAILED; }
    char* Data() const { return base_; }
    std::size_t Length() const { return length_; }
    /// Pages of the mapping that are in memory.
    std::size_t ResidentPages() const {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in((length_ + page - 1) / page);
        if (mincore(base_, length_, in.data()) != 0) return 0;
        std::size_t count = 0;
        for (unsigned char c : in) count += c & 1;
        return count;
    }

  private:
    std::size_t length_;
    char* base_;
};

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(PrefaultThreadTest, PostedRangesEndUpInMemory) {
    Mapping first(8 * kMiB);
    Mapping second(6 * kMiB);
    ASSERT_TRUE(first.Valid() && second.Valid());
    ASSERT_EQ(first.ResidentPages(), 0U);
    TPrefaultThread& thread = TPrefaultThread::Instance();
    thread.Post(first.Data(), first.Length());
    thread.Post(second.Data() + 2 * kMiB, 4 * kMiB);
    thread.WaitIdle();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(first.ResidentPages(), first.Length() / page);
    // Only the posted part of the second range; a huge page may bring its neighbours in.
    EXPECT_GE(second.ResidentPages(), 4 * kMiB / page);
}

TEST(PrefaultThreadTest, NothingIsFaultedInAfterForget) {
    Mapping block(64 * kMiB);
    ASSERT_TRUE(block.Valid());
    TPrefaultThread& thread = TPrefaultThread::Instance();
    thread.Post(block.Data(), block.Length());
    thread.Forget(block.Data(), block.Length());
    const std::size_t resident = block.ResidentPages();
    thread.WaitIdle();
    EXPECT_EQ(block.ResidentPages(), resident);
}

TEST(PrefaultThreadTest, ForgetLeavesOtherRangesQueued) {
    Mapping kept(4 * kMiB);
    Mapping dropped(4 * kMiB);
    ASSERT_TRUE(kept.Valid() && dropped.Valid());
    TPrefaultThread& thread = TPrefaultThread::Instance();
    thread.Post(kept.Data(), kept.Length());
    thread.Post(dropped.Data(), dropped.Length());
    thread.Forget(dropped.Data(), dropped.Length());
    thread.WaitIdle();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(kept.ResidentPages(), kept.Length() / page);
}

// A block growing in large steps has its pages faulted in on the thread while it is written,
// and may be freed while that is still under way.
TEST(PrefaultThreadTest, AGrowingBlockKeepsWhatIsWrittenAndMayBeFreedAtOnce) {
    for (int round = 0; round < 3; ++round) {
        TVirtualBuffer block(256 * kMiB);
        for (std::size_t at = 0; at < 48 * kMiB; at += kMiB) {
            char* p = block.Extend(kMiB);
            p[0] = static_cast<char>(at / kMiB);
            p[kMiB - 1] = static_cast<char>(round);
        }
        for (std::size_t at = 0; at < 48 * kMiB; at += kMiB) {
            ASSERT_EQ(block.Data()[at], static_cast<char>(at / kMiB));
            ASSERT_EQ(block.Data()[at + kMiB - 1], static_cast<char>(round));
        }
    }
    TPrefaultThread::Instance().WaitIdle();
}

/// Pages in memory of `length` bytes at `from`.
std::size_t ResidentPagesAt(const char* from, std::size_t length) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(const_cast<char*>(from), length, in.data()) != 0) return 0;
    std::size_t count = 0;
    for (unsigned char c : in) count += c & 1;
    return count;
}

// Past a size, blocks grow in long steps faulted in wholly on the workers, as two writers of
// one rewrite grow theirs at once: every byte written stays, and every committed page ends
// up in memory, the first of each step too.
TEST(PrefaultThreadTest, TwoLargeBlocksGrowingAtOnceEndUpWholeInMemory) {
    constexpr std::size_t kWritten = 192 * kMiB;  // past where the long steps start
    TVirtualBuffer blocks[2] = {TVirtualBuffer(512 * kMiB), TVirtualBuffer(512 * kMiB)};
    auto fill = [&](TVirtualBuffer& block, char tag) {
        for (std::size_t at = 0; at < kWritten; at += kMiB) {
            char* p = block.Extend(kMiB);
            p[0] = tag;
            p[kMiB - 1] = static_cast<char>(at / kMiB);
        }
    };
    std::thread second([&] { fill(blocks[1], 'b'); });
    fill(blocks[0], 'a');
    second.join();
    TPrefaultThread::Instance().WaitIdle();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < 2; ++i) {
        const TVirtualBuffer& block = blocks[i];
        for (std::size_t at = 0; at < kWritten; at += kMiB) {
            ASSERT_EQ(block.Data()[at], i == 0 ? 'a' : 'b');
            ASSERT_EQ(block.Data()[at + kMiB - 1], static_cast<char>(at / kMiB));
        }
        EXPECT_GT(block.Committed(), kWritten);
        EXPECT_EQ(ResidentPagesAt(block.Data(), block.Committed()), block.Committed() / page);
    }
}

}  // namespace
}  // namespace stravo
