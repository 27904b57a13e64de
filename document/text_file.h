#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_encoding.h"
#include "document/file_error.h"
#include "document/line_end.h"
#include "document/line_list.h"
#include "document/safe_replace.h"
#include "document/virtual_buffer.h"
#include "document/work_meter.h"

namespace stravo {

/// The first lines of one text file, holding the bytes they view. Both the bytes and the
/// lines' places take memory only as the memory check allows.
class TTextLines {
  public:
    TTextLines();
    std::size_t Count() const { return places_.Size() / sizeof(TPlace); }
    std::string_view operator[](std::size_t i) const {
        TPlace place{};
        std::memcpy(&place, places_.Data() + i * sizeof(TPlace), sizeof place);
        return {bytes_.Data() + place.offset, place.length};
    }
    /// The encoding the lines are in.
    TTextEncoding Encoding() const { return encoding_; }

  private:
    friend TTextLines ReadTextFile(const std::string& path, TTextEncoding into,
                                   std::size_t mostLines, TWorkMeter* meter);
    struct TPlace {
        std::size_t offset;
        std::size_t length;
    };
    /// Notes the line at `offset` in the bytes, unless `mostLines` are noted already.
    void AddLine(std::size_t offset, std::size_t length, std::size_t mostLines);
    /// Where line `i` ends in the bytes, before its line end.
    std::size_t PlaceEnd(std::size_t i) const {
        TPlace place{};
        std::memcpy(&place, places_.Data() + i * sizeof(TPlace), sizeof place);
        return place.offset + place.length;
    }

    TVirtualBuffer bytes_;
    TVirtualBuffer places_;
    TTextEncoding encoding_ = TTextEncoding::Utf8;
};

/// Reads a whole text file and splits it into lines, as LoadFile reads it, in encoding
/// `into` when its text fits there (UTF-8 text that Windows-1252 cannot hold stays UTF-8),
/// keeping the first `mostLines` lines. Throws TFileError when the path is no regular file
/// or cannot be opened or read, std::bad_alloc when it does not fit in memory, and
/// TWorkCancelled when `meter` asks to stop.
TTextLines ReadTextFile(const std::string& path, TTextEncoding into,
                        std::size_t mostLines = SIZE_MAX, TWorkMeter* meter = nullptr);

/// Whether LoadFile loaded the file, or skipped it and why.
enum class TLoadResult { Loaded, NoSuchFile, NotRegularFile };

/// What a load found in a file, for the user to hear of.
struct TLoadNotes {
    /// The file's own form.
    TFileEncoding encoding = TFileEncoding::Utf8;
    /// A byte 0 near the start of 8-bit text.
    bool looksBinary = false;
    /// Bytes outside any well-formed sequence, kept as they are, in text read as UTF-8.
    std::size_t strayBytes = 0;
    /// UTF-16 units that were no character (a surrogate without its pair), now U+FFFD.
    std::size_t replacedUnits = 0;
    /// The file's text was converted into the list's encoding.
    bool convertedFile = false;
    /// The list was converted to UTF-8 to take the file's characters.
    bool convertedList = false;
    /// The file was skipped as no regular file because the path names a folder.
    bool isFolder = false;
};

/// How a large UTF-16 file is decoded on two threads at once. Only tests change it.
struct TUtf16Halves {
    /// Files of this many bytes or more are decoded in two parts.
    std::size_t from = std::size_t{8} << 20;
    /// Units in the first part; 0 for the share that lets both threads end together.
    std::size_t firstUnits = 0;
};

/// Sets how large UTF-16 files are decoded, for the loads that follow on this thread.
void SetUtf16Halves(const TUtf16Halves& halves);

/// Appends one row per line of the file, inside one update bracket. A path that names no
/// regular file is skipped (the type is checked on the opened file itself); a file that
/// cannot be read adds no row and throws. A UTF-16 file is decoded to UTF-8, a byte order
/// mark belongs to no row, and a byte 0 is text like any other. The first file of an action
/// on an empty list sets the list's format (TLineList::TakeFileFormat); a later file of the
/// other encoding is converted into the list's, or the list to UTF-8 where that cannot hold
/// it, in the same step. `notes`, when given, learns what the load found. The list's work
/// meter watches the reading: a stop throws TWorkCancelled and adds no row.
TLoadResult LoadFile(TLineList& list, const std::string& path, TLoadNotes* notes = nullptr);

/// Writes `count` lines, each followed by CR LF, to `path`, bytes as they are. The file is replaced
/// only once it is complete: a failing write leaves an existing file as it was and no temporary
/// file behind, and throws TFileError. A symbolic link keeps pointing at the file it names.
void WriteTextFile(const std::string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line);

/// Writes the NewLine of every row, in order, as WriteTextFile does, in the list's format:
/// its byte order mark first, if any, UTF-16 where it says so, each line followed by its
/// line end. The list's work meter watches the writing: a stop throws TWorkCancelled and,
/// as any failure, leaves an existing file as it was and no temporary file behind.
void WriteNewLines(const std::string& path, const TLineList& list);

/// Writes the NewLines as WriteNewLines does, short of the flush and the rename: see
/// StageReplace.
TStagedReplace StageNewLines(const std::string& path, const TLineList& list);

/// Writes the NewLines as WriteNewLines does, to the open file `fd` (a pipe too) from where it
/// stands; `name` names it in errors.
void WriteNewLinesTo(int fd, const std::string& name, const TLineList& list);

}  // namespace stravo
