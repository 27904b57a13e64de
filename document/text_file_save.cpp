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

void WriteNewLines(const std::string& path, const TLineList& list) {
    const TVirtualBuffer& loaded = list.OldTextStore();
    const TTextFormat& format = list.Format();
    TWorkMeter* meter = list.WorkMeter();
    SaveSafely(path, {loaded.Data(), loaded.Size()}, meter, [&](TLineWriter& writer) {
        writer.AddBytes(ByteOrderMark(format.encoding));
        writer.SetLineEnd(format.lineEnd);
        if (format.encoding == TFileEncoding::Utf16Le ||
            format.encoding == TFileEncoding::Utf16Be) {
            const bool bigEndian = format.encoding == TFileEncoding::Utf16Be;
            writer.EncodeWith([bigEndian](std::string_view text,
                                          char* out) { return Utf8ToUtf16(text, bigEndian, out); },
                              2);
        }
        const std::uint32_t count = list.LineCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i % kRowsPerCheckIn == 0) CheckIn(meter, i, count);
            writer.Add(list.NewLineAt(i));
        }
    });
}

}  // namespace stravo
