/*
 * Checks how available memory and the memory limit are worked out from the files under /proc and
 * /sys/fs/cgroup. Each case writes its own small tree of such files into a temporary folder and
 * passes that folder as the root, so the results don't depend on the machine. A last test asks the
 * real system, where only a plausible range can be expected.
 */
#include "document/available_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

namespace stravo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Expected where nothing could be read. Being the largest size_t, it is above any real figure.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct MemoryCase {
    const char* name;
    /// Files under the fake root, by path.
    std::map<std::string, std::string> files;
    // In bytes, like `limit`. This is what can still be used, while `limit` is the ceiling
    // whatever the current use.
    std::size_t available;
    /// What MemoryLimit gives.
    std::size_t limit;
};

// The meminfo of a machine with 8 GiB available of 16,000,000 KiB.
constexpr std::size_t kTotal = std::size_t{16000000} << 10;
// 8388608 kB are the 8192 MiB the cases expect. MemFree is far smaller, so reading the wrong line
// would show. The type is that of a map's elements, which lets the pair stand directly in each
// case's list.
const std::pair<const std::string, std::string> kMeminfo = {
    "proc/meminfo",
    "MemTotal:       16000000 kB\nMemFree:   1000 kB\nMemAvailable:    8388608 kB\n"};

// A cgroup leaves its limit less its use, plus the inactive file cache: 1024 - 300 + 100 = 824
// MiB. The smallest figure among the system, the cgroup and those above it wins, so a parent with
// 512 of 512 MiB used gives 0 though the child has 1024 free. In the v1 case 2048 - 1536 leaves
// 512 MiB, and the huge v1 number counts as no limit because the system's own figures are smaller.
TEST(AvailableMemoryTest, TheLeastOfTheSystemAndEveryCgroupLimit) {
    const MemoryCase cases[] = {
        {"nothing to read", {}, kNone, kNone},
        {"the system's available memory", {kMeminfo}, 8192 * kMiB, kTotal},
        {"a v2 cgroup without a limit",
         {kMeminfo,
          {"proc/self/cgroup", "0::/user/app\n"},
          {"sys/fs/cgroup/user/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user/app/memory.current", "1048576\n"}},
         8192 * kMiB,
         kTotal},
        {"a v2 cgroup limit, less the memory its members use",
         {kMeminfo,
          {"proc/self/cgroup", "0::/user/app\n"},
          {"sys/fs/cgroup/user/app/memory.max", "1073741824\n"},
          {"sys/fs/cgroup/user/app/memory.current", "314572800\n"},
          {"sys/fs/cgroup/user/app/memory.stat", "anon 1\ninactive_file 104857600\n"}},
         (1024 - 300 + 100) * kMiB,
         1024 * kMiB},
        {"a tighter limit on a cgroup above",
         {kMeminfo,
          {"proc/self/cgroup", "0::/user/app\n"},
          {"sys/fs/cgroup/user/memory.max", "536870912\n"},
          {"sys/fs/cgroup/user/memory.current", "536870912\n"},
          {"sys/fs/cgroup/user/app/memory.max", "1073741824\n"},
          {"sys/fs/cgroup/user/app/memory.current", "0\n"}},
         0,
         512 * kMiB},
        {"the root of a cgroup namespace",
         {kMeminfo,
          {"proc/self/cgroup", "0::/\n"},
          {"sys/fs/cgroup/memory.max", "2147483648\n"},
          {"sys/fs/cgroup/memory.current", "1073741824\n"}},
         1024 * kMiB,
         2048 * kMiB},
        {"a v1 memory cgroup",
         {kMeminfo,
          {"proc/self/cgroup", "5:cpu,cpuacct:/a\n4:memory:/box\n0::/\n"},
          {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "2147483648\n"},
          {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", "1610612736\n"}},
         512 * kMiB,
         2048 * kMiB},
        {"a v1 memory cgroup without a limit",
         {kMeminfo,
          {"proc/self/cgroup", "4:memory:/box\n"},
          {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", "1610612736\n"}},
         8192 * kMiB,
         kTotal},
    };
    for (const MemoryCase& c : cases) {
        // mkdtemp writes the chosen name over the X's in place, so the string must be changeable
        // and holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "stravo-memory-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const fs::path root = pattern;
        for (const auto& [path, text] : c.files) {
            fs::create_directories((root / path).parent_path());
            // The stream is a temporary and closes at the end of this statement, so the text is on
            // file before it is read back. Missing parent folders must exist first, as ofstream
            // makes none.
            std::ofstream(root / path) << text;
        }
        EXPECT_EQ(AvailableMemoryUnder(root.string()), c.available) << c.name;
        EXPECT_EQ(MemoryLimitUnder(root.string()), c.limit) << c.name;
        fs::remove_all(root);
    }
}

TEST(AvailableMemoryTest, ThisMachineTellsSomething) {
    const std::size_t available = AvailableMemory();
    EXPECT_GT(available, 0u);
    // Staying below kNone shows that at least one source was really read.
    EXPECT_LT(available, kNone);
}

}  // namespace
}  // namespace stravo
