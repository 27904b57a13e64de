// linebench [--encoding auto|utf-8|windows-1252] [--line-end crlf|lf|cr] INPUT OUTPUT
//           [COMMAND ARG...]...
// Loads INPUT (auto: in the encoding the window would choose), runs the commands on the rows as the
// window would, writes every NewLine to OUTPUT (not at all when OUTPUT is "-") in the input's form
// and line end (or the one given), and reports on standard error how long each step took and the
// peak memory. A command that fails ends the run with status 1 and OUTPUT untouched, one whose
// pattern or arguments cannot be used with status 2. Saves in place that a crash left
// unfinished are settled first, and named on standard error.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/linebench_extras.h"
#include "document/file_encoding.h"
#include "document/line_list.h"
#include "document/prefault_thread.h"
#include "document/save_records.h"
#include "document/text_file.h"
#include "operations/command_table.h"
#include "operations/pattern_engine.h"

namespace {

using stravo::TCommand;

struct TStep {
    const TCommand* command;
    std::vector<std::string> arguments;
};

/// The command table's command called `name`, else linebench's own; nullptr for none.
const TCommand* FindStepCommand(const std::vector<TCommand>& extras, std::string_view name) {
    for (const TCommand& c : extras) {
        if (c.name == name) return &c;
    }
    return stravo::FindCommand(name);
}

void ListCommand(std::FILE* out, const TCommand& c) {
    std::string line = "  " + std::string(c.name);
    for (const std::string_view argument : c.arguments) line += " " + std::string(argument);
    if (line.size() < 41) line.resize(41, ' ');
    std::fprintf(out, "%s %.*s\n", line.c_str(), static_cast<int>(c.description.size()),
                 c.description.data());
}

template <class Work>
void Timed(const char* name, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    // The memory a step left to fault in behind it is its own work: waited for here, it
    // does not slow the step after it.
    stravo::TPrefaultThread::Instance().WaitIdle();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "step %s %.6f\n", name, took.count());
}

/// What went wrong, in words: a failed allocation's own text means nothing to a user.
const char* Reason(const std::exception& e) {
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "not enough memory" : e.what();
}

/// The usage and every command with its arguments; status 2, or 0 for --help.
int Usage(const std::vector<TCommand>& extras, std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: linebench [--encoding auto|utf-8|windows-1252] [--line-end crlf|lf|cr] "
                 "INPUT OUTPUT [COMMAND ARG...]...\ncommands:\n");
    for (const TCommand& c : stravo::CommandTable()) ListCommand(out, c);
    for (const TCommand& c : extras) ListCommand(out, c);
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit makes the write fail, not the program
    const std::vector<TCommand> extras = stravo::bench::LinebenchExtras();
    if (argc == 2 && std::string_view(argv[1]) == "--help") return Usage(extras, stdout);
    // A file a crash left torn gets its old text back before anything reads it.
    for (const stravo::TRecoveredSave& save : stravo::RecoverUnfinishedSaves()) {
        std::fprintf(stderr, "linebench: %s\n", stravo::DescribeRecoveredSave(save).c_str());
    }
    // The text arguments are bytes of the document's encoding.
    std::optional<stravo::TTextEncoding> encoding;
    std::optional<stravo::TLineEnd> lineEnd;
    while (argc > 2 && std::string_view(argv[1]).starts_with("--")) {
        const std::string_view option = argv[1];
        const std::string_view name = argv[2];
        if (option == "--encoding" && name == "utf-8") {
            encoding = stravo::TTextEncoding::Utf8;
        } else if (option == "--encoding" && name == "windows-1252") {
            encoding = stravo::TTextEncoding::Windows1252;
        } else if (option == "--line-end" && name == "crlf") {
            lineEnd = stravo::TLineEnd::CrLf;
        } else if (option == "--line-end" && name == "lf") {
            lineEnd = stravo::TLineEnd::Lf;
        } else if (option == "--line-end" && name == "cr") {
            lineEnd = stravo::TLineEnd::Cr;
        } else if (option != "--encoding" || name != "auto") {
            return Usage(extras);
        }
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) return Usage(extras);
    const std::string input = argv[1];
    const std::string output = argv[2];

    std::vector<TStep> steps;
    for (int i = 3; i < argc;) {
        const std::string_view name = argv[i++];
        const TCommand* found = FindStepCommand(extras, name);
        if (found == nullptr || argc - i < static_cast<int>(found->arguments.size())) {
            std::fprintf(stderr, "linebench: unknown command or missing arguments: %s\n",
                         name.data());
            return Usage(extras);
        }
        TStep step{found, {}};
        for (std::size_t k = 0; k < found->arguments.size(); ++k) {
            step.arguments.emplace_back(argv[i++]);
        }
        if (found->check) {
            try {
                found->check(step.arguments);
            } catch (const stravo::TCommandArgumentError& e) {
                std::fprintf(stderr, "linebench: %s: %s\n", name.data(), e.what());
                return 2;
            }
        }
        steps.push_back(std::move(step));
    }

    stravo::TLineList list;
    if (encoding) {
        list.SetDetectsEncoding(false);
        list.SetEncoding(*encoding);
    }
    stravo::TLoadResult loaded = stravo::TLoadResult::Loaded;
    stravo::TLoadNotes notes;
    try {
        Timed("load", [&] { loaded = stravo::LoadFile(list, input, &notes); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "linebench: cannot load: %s\n", Reason(e));
        return 1;
    }
    if (loaded != stravo::TLoadResult::Loaded) {
        // The window skips such a path silently; here nothing may be written in its place.
        std::fprintf(
            stderr, "linebench: cannot load '%s': %s\n", input.c_str(),
            loaded == stravo::TLoadResult::NoSuchFile ? "no such file" : "not a regular file");
        return 1;
    }
    if (lineEnd) list.SetLineEnd(*lineEnd);
    const std::string_view encodingName = stravo::FileEncodingName(list.Format().encoding);
    std::fprintf(stderr, "encoding %.*s\n", static_cast<int>(encodingName.size()),
                 encodingName.data());
    if (notes.looksBinary) std::fprintf(stderr, "note: the file looks like a binary file\n");
    if (notes.strayBytes != 0) {
        std::fprintf(stderr, "note: %zu bytes that are not UTF-8 are kept as they are\n",
                     notes.strayBytes);
    }
    if (notes.replacedUnits != 0) {
        std::fprintf(stderr, "note: %zu UTF-16 units that are no character became U+FFFD\n",
                     notes.replacedUnits);
    }
    for (const TStep& step : steps) {
        const std::string name(step.command->name);
        int status = 0;
        Timed(name.c_str(), [&] {
            try {
                stravo::RunTableCommand(list, *step.command, step.arguments);
            } catch (const stravo::TPatternFailure& e) {
                // A pattern that cannot be used on these rows.
                std::fprintf(stderr, "linebench: %s: %s\n", name.c_str(), e.what());
                status = 2;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "linebench: %s: %s\n", name.c_str(), Reason(e));
                status = 1;
            }
        });
        // A script must be able to tell: nothing is written after a command that failed.
        if (status != 0) return status;
    }
    try {
        if (output != "-") Timed("save", [&] { stravo::WriteNewLines(output, list); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "linebench: cannot save: %s\n", Reason(e));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
#if defined(__SANITIZE_ADDRESS__)
    return 0;  // the leak check runs at exit
#else
    // The system takes the gigabytes back at once; unmapping them block by block first,
    // with the other threads still running, only makes the run end later.
    std::fflush(nullptr);
    std::_Exit(0);
#endif
}
