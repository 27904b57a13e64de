#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "document/background_writer.h"
#include "document/encode_helper.h"
#include "document/line_end.h"

namespace stravo {

/// Writes lines to an open file, each followed by the line end of SetLineEnd (CR LF until
/// set). They go out through one reused buffer, except that lines standing one after another
/// in `backing`, each followed there by that same line end, go out straight from it: a
/// loaded file's unchanged lines are not copied. The file is written on a second thread while
/// the lines are gathered. Throws TFileError when a write fails.
class TLineWriter {
  public:
    TLineWriter(int fd, std::string path, std::string_view backing);
    TLineWriter(const TLineWriter&) = delete;
    TLineWriter& operator=(const TLineWriter&) = delete;
    ~TLineWriter();

    /// Ends every line added from now on with `lineEnd`; CR LF until set.
    void SetLineEnd(TLineEnd lineEnd) {
        EndRun();
        lineEnd_ = LineEndBytes(lineEnd);
    }
    /// Writes `line` and the line end after the lines before.
    void Add(std::string_view line) {
        const char* begin = line.data();
        const char* end = begin + line.size();
        const std::size_t endSize = lineEnd_.size();
        if (InBacking(begin, line.size() + endSize) && end[0] == lineEnd_[0] &&
            (endSize == 1 || end[1] == '\n')) {
            if (begin != runEnd_) StartRun(begin);
            runEnd_ = end + endSize;
            if (runEnd_ - runBegin_ >= kMaxRun) EndRun();
            return;
        }
        AddCopied(line);
    }
    /// Writes `bytes` as they are, with no line end, after the lines before.
    void AddBytes(std::string_view bytes) {
        EndRun();
        Copy(bytes.data(), bytes.size());
    }
    /// Converts UTF-8 text at `out`, returning how many bytes it wrote there.
    using TEncode = std::function<std::size_t(std::string_view text, char* out)>;
    /// From now on every byte added, lines, line ends and runs alike, goes out through
    /// `encode`, which writes at most `growth` bytes for each byte it takes. Runs of lines
    /// standing one after another in the backing are converted whole, not line by line.
    void EncodeWith(TEncode encode, std::size_t growth) {
        EndRun();
        encode_ = std::move(encode);
        growth_ = growth;
    }
    /// Writes every byte added so far and waits until the file has them.
    void Finish();

  private:
    static constexpr std::size_t kBufferBytes = TBackgroundWriter::kBufferBytes;
    // A longer run is handed to the writing thread at once, so that the file is written
    // while the rows after it are still gathered.
    static constexpr std::ptrdiff_t kMaxRun = std::ptrdiff_t{8} << 20;

    /// True when the `size` bytes at `p` lie within the backing bytes.
    bool InBacking(const char* p, std::size_t size) const {
        // std::less orders pointers into different blocks too.
        return !std::less<>()(p, backingBegin_) && std::less<>()(p, backingEnd_) &&
               size <= static_cast<std::size_t>(backingEnd_ - p);
    }
    void StartRun(const char* begin);
    void EndRun();
    void AddCopied(std::string_view line);
    void Copy(const char* data, std::size_t size);
    /// Copy, through encode_ when it is set.
    void Put(const char* data, std::size_t size);
    void Encode(const char* data, std::size_t size);
    /// Encode of a long run, two pieces at a time: this thread fills what is left of the
    /// buffer while the helper fills a fresh one. Leaves the last bytes to Encode.
    void EncodeOnTwoThreads(const char*& data, std::size_t& size);
    void FlushBuffer();

    TBackgroundWriter file_;
    const char* backingBegin_;
    const char* backingEnd_;
    const char* runBegin_ = nullptr;  // the run of backing bytes not yet written
    const char* runEnd_ = nullptr;
    std::string_view lineEnd_ = LineEndBytes(TLineEnd::CrLf);
    TEncode encode_;
    std::size_t growth_ = 1;
    char* buffer_;
    std::size_t used_ = 0;
    std::unique_ptr<TEncodeHelper> helper_;  // after encode_, which it calls
};

}  // namespace stravo
