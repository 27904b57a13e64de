#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "line_list.h"
#include "virtual_buffer.h"

namespace stravo {

/// A file that cannot be opened, read, created or written.
class TFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One bit per byte of the `n` (at most 64) bytes at `p`: set where the byte ends a line or
/// the text (LF, CR or 0).
std::uint64_t LineBreakMask(const char* p, std::size_t n);

/// Splits text file bytes into lines: CR LF, a lone CR and a lone LF each end a line (so
/// LF CR ends two), a 0 byte ends the text, and a break just before the end starts no
/// further line. Calls `onLine(offset, length)` for each line, in order.
template <class OnLine>
void SplitLines(const char* data, std::size_t size, OnLine&& onLine) {
    // The breaks are found 64 bytes at a time and then visited bit by bit, so that a line
    // costs one step however its bytes fall into blocks.
    std::size_t start = 0;  // where the current line starts
    for (std::size_t block = 0; block < size; block += 64) {
        std::uint64_t breaks = LineBreakMask(data + block, std::min<std::size_t>(64, size - block));
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(breaks));
            if (at < start) continue;  // the LF of a CR LF already taken
            const char c = data[at];
            if (c == '\0') {
                if (at > start) onLine(start, at - start);
                return;
            }
            onLine(start, at - start);
            start = at + 1;
            if (c == '\r' && start < size && data[start] == '\n') ++start;
        }
    }
    if (start < size) onLine(start, size - start);
}

/// The lines of one text file, holding the bytes they view.
class TTextLines {
  public:
    TTextLines();
    std::size_t Count() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }

  private:
    friend TTextLines ReadTextFile(const std::string& path);
    VirtualBuffer bytes_;
    std::vector<std::string_view> lines_;
};

/// True when `path` names an existing regular file (following symbolic links).
bool IsRegularFile(const std::string& path);
/// True when `path` names an existing folder (following symbolic links).
bool IsDirectory(const std::string& path);

/// Reads a whole text file and splits it into lines. Throws TFileError when the path is
/// no regular file or cannot be opened or read.
TTextLines ReadTextFile(const std::string& path);

/// Appends one row per line of the file, inside one update bracket. A path that names no
/// regular file is skipped silently; a file that cannot be read adds no row and throws.
void LoadFile(TLineList& list, const std::string& path);

/// Writes `count` lines, each followed by CR LF, to `path`. The file is replaced only once
/// it is complete: a failing write leaves an existing file as it was and no temporary file
/// behind, and throws TFileError. A symbolic link keeps pointing at the file it names.
void WriteTextFile(const std::string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line);

/// Writes the NewLine of every row, in order, as WriteTextFile does.
void WriteNewLines(const std::string& path, const TLineList& list);

}  // namespace stravo
