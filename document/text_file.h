#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_error.h"
#include "document/line_end.h"
#include "document/line_list.h"
#include "document/virtual_buffer.h"

namespace stravo {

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

/// True when `path` names an existing folder (following symbolic links).
bool IsDirectory(const std::string& path);

/// Reads a whole text file and splits it into lines. Throws TFileError when the path is
/// no regular file or cannot be opened or read.
TTextLines ReadTextFile(const std::string& path);

/// Whether LoadFile loaded the file, or skipped it and why.
enum class TLoadResult { Loaded, NoSuchFile, NotRegularFile };

/// Appends one row per line of the file, inside one update bracket. A path that names no
/// regular file is skipped (the type is checked on the opened file itself); a file that
/// cannot be read adds no row and throws. Loaded into an empty list, the file's bytes choose
/// the list's encoding (see TLineList::BeginEncodingDetection).
TLoadResult LoadFile(TLineList& list, const std::string& path);

/// Writes `count` lines, each followed by CR LF, to `path`. The file is replaced only once
/// it is complete: a failing write leaves an existing file as it was and no temporary file
/// behind, and throws TFileError. A symbolic link keeps pointing at the file it names.
void WriteTextFile(const std::string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line);

/// Writes the NewLine of every row, in order, as WriteTextFile does, each followed by
/// `lineEnd`.
void WriteNewLines(const std::string& path, const TLineList& list,
                   TLineEnd lineEnd = TLineEnd::CrLf);

}  // namespace stravo
