#include "document/available_memory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace stravo {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// cgroup v1 writes "no limit" as the largest page-aligned signed number; anything this
// large is none.
constexpr std::uint64_t kNoLimitFrom = std::uint64_t{1} << 62;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> ReadNumber(const std::string& path) {
    return ParseNumber(ReadWhole(path));
}

/// The value after `key` on its line of a "key value" file ("MemAvailable:" in meminfo,
/// "inactive_file" in memory.stat).
std::optional<std::uint64_t> FindValue(const std::string& text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line(text.data() + at, end - at);
        if (line.substr(0, key.size()) == key && line.size() > key.size() &&
            (line[key.size()] == ' ' || line[key.size()] == '\t')) {
            return ParseNumber(line.substr(key.size()));
        }
        at = end + 1;
    }
    return std::nullopt;
}

struct TCgroupFiles {
    const char* limit;
    const char* usage;
    const char* dropCache;  // key in memory.stat: file cache the kernel can drop
};
constexpr TCgroupFiles kCgroupV2{"memory.max", "memory.current", "inactive_file"};
constexpr TCgroupFiles kCgroupV1{"memory.limit_in_bytes", "memory.usage_in_bytes",
                                 "total_inactive_file"};

/// What the memory cgroups allow: the least room left under their limits, and the least
/// limit.
struct TCgroupFigures {
    std::size_t room = kNone;
    std::size_t limit = kNone;
};

/// Takes in the limits of the cgroup at `folder` and of those above it, up to `top`.
void AddCgroupFigures(std::string folder, const std::string& top, const TCgroupFiles& files,
                      TCgroupFigures& figures) {
    for (;;) {
        const std::optional<std::uint64_t> limit = ReadNumber(folder + '/' + files.limit);
        const std::optional<std::uint64_t> usage = ReadNumber(folder + '/' + files.usage);
        if (limit && *limit < kNoLimitFrom) {
            figures.limit = std::min<std::size_t>(figures.limit, *limit);
            if (usage) {
                const std::uint64_t cache =
                    FindValue(ReadWhole(folder + "/memory.stat"), files.dropCache).value_or(0);
                const std::uint64_t used = *usage - std::min(*usage, cache);
                figures.room = std::min<std::size_t>(figures.room, *limit - std::min(*limit, used));
            }
        }
        if (folder.size() <= top.size()) return;
        folder.resize(folder.rfind('/'));
    }
}

/// The figures of every memory cgroup named in /proc/self/cgroup.
TCgroupFigures CgroupsFigures(const std::string& root) {
    TCgroupFigures figures;
    std::istringstream lines(ReadWhole(root + "/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
        // "hierarchy:controllers:path"; cgroup v2 has hierarchy 0 and no controllers.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        std::string path = line.substr(second + 1);
        if (path == "/") path.clear();
        if (controllers == ",,") {
            const std::string top = root + "/sys/fs/cgroup";
            AddCgroupFigures(top + path, top, kCgroupV2, figures);
        } else if (controllers.find(",memory,") != std::string::npos) {
            const std::string top = root + "/sys/fs/cgroup/memory";
            AddCgroupFigures(top + path, top, kCgroupV1, figures);
        }
    }
    return figures;
}

/// A meminfo value in bytes, or none.
std::size_t MeminfoBytes(const std::string& root, std::string_view key) {
    const auto kib = FindValue(ReadWhole(root + "/proc/meminfo"), key);
    return kib ? static_cast<std::size_t>(std::min<std::uint64_t>(*kib, kNone >> 10) << 10) : kNone;
}

}  // namespace

std::size_t AvailableMemoryUnder(const std::string& root) {
    return std::min(MeminfoBytes(root, "MemAvailable:"), CgroupsFigures(root).room);
}

std::size_t MemoryLimitUnder(const std::string& root) {
    return std::min(MeminfoBytes(root, "MemTotal:"), CgroupsFigures(root).limit);
}

std::size_t MemoryLimit() { return MemoryLimitUnder(""); }

std::size_t AvailableMemory() { return AvailableMemoryUnder(""); }

}  // namespace stravo
