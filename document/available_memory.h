#pragma once

#include <cstddef>
#include <string>

namespace stravo {

/// Bytes of memory the system can still give this process: the least of /proc/meminfo's
/// MemAvailable and, for every memory cgroup the process is in (and each above it), its
/// limit less what its members use (memory.max and memory.current, or memory.limit_in_bytes
/// and memory.usage_in_bytes; file cache the kernel can drop counts as free). The largest
/// size when nothing tells.
std::size_t AvailableMemory();

/// As AvailableMemory, with every file read under `root` instead of "/".
std::size_t AvailableMemoryUnder(const std::string& root);

/// Bytes of memory this process may ever have: the least of /proc/meminfo's MemTotal and
/// the limit of every memory cgroup the process is in (and each above it). The largest size
/// when nothing tells.
std::size_t MemoryLimit();

/// As MemoryLimit, with every file read under `root` instead of "/".
std::size_t MemoryLimitUnder(const std::string& root);

}  // namespace stravo
