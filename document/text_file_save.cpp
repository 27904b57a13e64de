// Saving: the lines go to a new file beside the target, which replaces the target only once
// it is complete and on the disk (see ReplaceFile).
#include "document/text_file.h"

#include <cstdint>

#include "document/file_encoding.h"
#include "document/line_writer.h"
#include "document/safe_replace.h"

namespace stravo {
namespace {

/// Replaces `path` with what `write` writes, safely: see WriteTextFile. A wait for another
/// save checks in with `meter`.
void SaveSafely(const std::string& path, std::string_view backing, TWorkMeter* meter,
                const std::function<void(TLineWriter&)>& write) {
    ReplaceFile(
        path,
        [&](int fd, const std::string& target) {
            TLineWriter writer(fd, target, backing);
            write(writer);
            writer.Finish();
        },
        meter);
}

}  // namespace

void WriteTextFile(const std::string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line) {
    SaveSafely(path, {}, nullptr, [&](TLineWriter& writer) {
        for (std::size_t i = 0; i < count; ++i) writer.Add(line(i));
    });
}

namespace {

/// The NewLine of every row in the list's format, as WriteNewLines writes them.
void AddNewLines(TLineWriter& writer, const TLineList& list) {
    const TTextFormat& format = list.Format();
    TWorkMeter* meter = list.WorkMeter();
    writer.AddBytes(ByteOrderMark(format.encoding));
    writer.SetLineEnd(format.lineEnd);
    if (format.encoding == TFileEncoding::Utf16Le || format.encoding == TFileEncoding::Utf16Be) {
        const bool bigEndian = format.encoding == TFileEncoding::Utf16Be;
        writer.EncodeWith([bigEndian](std::string_view text,
                                      char* out) { return Utf8ToUtf16(text, bigEndian, out); },
                          2);
    }
    const std::uint32_t count = list.LineCount();
    // Rows left as loaded lie scattered among the edited ones, each a wait on memory when
    // it comes: their bytes are asked for a few rows ahead.
    constexpr std::uint32_t kAhead = 16;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i % kRowsPerCheckIn == 0) CheckIn(meter, i, count);
        if (i + kAhead < count) __builtin_prefetch(list.NewLineAt(i + kAhead).data());
        writer.Add(list.NewLineAt(i));
    }
}

std::string_view Backing(const TLineList& list) {
    const TVirtualBuffer& loaded = list.OldTextStore();
    return {loaded.Data(), loaded.Size()};
}

}  // namespace

void WriteNewLines(const std::string& path, const TLineList& list) {
    SaveSafely(path, Backing(list), list.WorkMeter(),
               [&](TLineWriter& writer) { AddNewLines(writer, list); });
}

TStagedReplace StageNewLines(const std::string& path, const TLineList& list) {
    return StageReplace(path, [&](int fd, const std::string& target) {
        TLineWriter writer(fd, target, Backing(list));
        AddNewLines(writer, list);
        writer.Finish();
    });
}

void WriteNewLinesTo(int fd, const std::string& name, const TLineList& list) {
    TLineWriter writer(fd, name, Backing(list));
    AddNewLines(writer, list);
    writer.Finish();
}

}  // namespace stravo
