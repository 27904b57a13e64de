/*
 * Takes one file through load, recipe and output. Standard input is first copied into a file in
 * memory, so that it can be loaded by path like any other and read again for a diff. Depending on
 * the options the result becomes a report, goes straight to the given descriptor, or is staged for
 * the caller to commit. Failures leave as exceptions, so a returned result means that all the
 * steps asked for went through.
 */
#include "batch/file_job.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "batch/output_paths.h"
#include "batch/unified_diff.h"
#include "document/file_error.h"
#include "document/posix_file.h"
#include "document/text_file.h"

namespace stravo::batch {
namespace {

constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

/// A file in memory, which reads as a regular file.
TUniqueFd MemoryFile(const char* name) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) FailOnFile("cannot make room for", name, errno);
    return TUniqueFd(fd);
}

/// Standard input from where it stands to its end, in a file in memory: a pipe is read once,
/// as the loading reads it.
TUniqueFd ReadStandardInput() {
    TUniqueFd copy = MemoryFile("standard input");
    std::vector<char> piece(kCopyPiece);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOnFile("cannot read", "standard input", errno);
        if (n == 0) break;
        // A write may take fewer bytes than it was given, so the rest of the piece is offered
        // again until all n are stored.
        for (ssize_t put = 0; put < n;) {
            const ssize_t w =
                ::write(copy.Get(), piece.data() + put, static_cast<std::size_t>(n - put));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) FailOnFile("cannot keep", "standard input", errno);
            put += w;
        }
    }
    return copy;
}

// Gives an open descriptor a path for code that takes only names. Opening it reads the same file
// from its start, even though the copy of standard input has its own position at the end after
// being written.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// Every byte of the open file `fd`.
std::string ReadAll(int fd, const std::string& name) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) FailOnFile("cannot read", name, errno);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::vector<char> piece(kCopyPiece);
    for (off_t at = 0;;) {
        // Reads at an explicit offset and leaves the descriptor's position alone: the result in
        // memory was just written, and a plain read would begin at its end. The size from fstat
        // only reserves space; the end is where a read returns 0.
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOnFile("cannot read", name, errno);
        if (n == 0) return bytes;
        bytes.append(piece.data(), static_cast<std::size_t>(n));
        at += n;
    }
}

void Load(TLineList& list, const std::string& path, const std::string& shownName) {
    // The messages use shownName because path may be a /proc path that would mean nothing to the
    // user.
    switch (LoadFile(list, path)) {
        case TLoadResult::Loaded:
            return;
        case TLoadResult::NoSuchFile:
            throw TFileError("cannot open '" + shownName + "': no such file", "no such file");
        case TLoadResult::NotRegularFile:
            throw TFileError("cannot open '" + shownName + "': not a regular file",
                             "not a regular file");
    }
}

/// The diff of the file as read and its result, labelled as `diff -u FILE OUTPUT` would.
std::string Diff(const std::string& file, int readFrom, const std::string& output,
                 const TLineList& list) {
    struct stat info {};
    ::fstat(readFrom, &info);
    const std::string before = ReadAll(readFrom, file);
    const TUniqueFd result = MemoryFile("result");
    WriteNewLinesTo(result.Get(), output, list);
    const std::string after = ReadAll(result.Get(), output);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
    // What is left after the whole seconds: 5.25 s gives 5 and 250000000.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds);
    return UnifiedDiff(
        {DiffLabel(file, info.st_mtim.tv_sec, info.st_mtim.tv_nsec), before},
        {DiffLabel(output, seconds.count(), static_cast<long>(nanoseconds.count())), after});
}

}  // namespace

TFileResult RunFile(const TBatchOptions& options, const TRecipe& recipe, const std::string& file,
                    TLineList& list, int stdoutFd) {
    // An outer value in the options overrules the recipe even when the inner one is empty. If the
    // recipe sets a line end and the options hold an empty inner value, lineEnd ends up empty,
    // SetLineEnd is not called and the file keeps its own.
    const std::optional<TTextEncoding> encoding =
        options.encoding ? *options.encoding : recipe.encoding;
    const std::optional<TLineEnd> lineEnd = options.lineEnd ? *options.lineEnd : recipe.lineEnd;
    if (encoding) {
        // With an encoding chosen, detection is switched off before loading, so both calls must
        // come ahead of Load.
        list.SetDetectsEncoding(false);
        list.SetEncoding(*encoding);
    }
    // A file whose recipe fails is dropped, so nothing needs undoing: a rewrite may write
    // over the texts it reads.
    list.SetKeepsHistory(false);
    const bool fromInput = file == "-";
    const std::string shownName = fromInput ? "standard input" : file;
    // What the result is compared with comes from the very file that was loaded.
    TUniqueFd source(-1);
    if (fromInput) {
        source = ReadStandardInput();
    } else if (options.diff) {
        // O_NONBLOCK keeps the open from hanging on a named pipe without a writer. If the open
        // fails, source holds -1 and Load goes by the file's name instead.
        source = TUniqueFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    Load(list, source.Get() >= 0 ? ProcPath(source.Get()) : file, shownName);
    TFileResult result;
    if (fromInput) {
        struct stat info {};
        if (::fstat(source.Get(), &info) == 0) {
            result.bytesRead = static_cast<std::uint64_t>(info.st_size);
        }
    }
    // Frees the memory of the copy before the recipe runs; a diff still needs source to read the
    // text as it was.
    if (!options.diff) source = TUniqueFd(-1);  // the copy of standard input is loaded
    if (lineEnd) list.SetLineEnd(*lineEnd);
    // Must be taken before RunRecipe, which changes the list in place.
    result.rowsIn = list.LineCount();
    RunRecipe(list, recipe);
    result.rowsOut = list.LineCount();
    result.rowsChanged = list.ChangedCount();
    const std::string output = OutputPathFor(options, file);
    if (options.dryRun) {
        result.report = (fromInput ? std::string("-") : file) + ": " +
                        std::to_string(result.rowsIn) + " rows in, " +
                        std::to_string(result.rowsOut) + " rows out, " +
                        std::to_string(result.rowsChanged) + " rows changed\n";
    }
    if (options.diff) {
        // Appended, since a dry run may ask for a diff as well: the counts come first.
        result.report += Diff(fromInput ? "-" : file, source.Get(), output, list);
    }
    if (!options.Writes()) return result;
    if (fromInput) {
        WriteNewLinesTo(stdoutFd, "standard output", list);
    } else {
        // The output is not replaced yet; that happens when the caller commits the staged result.
        result.staged.emplace(StageNewLines(output, list));
    }
    return result;
}

}  // namespace stravo::batch
