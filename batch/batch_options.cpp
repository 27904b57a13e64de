/*
 * Turns the command line into a TBatchOptions, or throws a TUsageError whose message names the
 * problem. One pass over the arguments applies the options and collects the plain words, so
 * options may stand before, between or after the names. Only then is the first plain word taken as
 * the recipe and the rest as files, and only then come the checks that need the whole line, such
 * as where results go. The program's own name must not be among the arguments, or it would become
 * the recipe.
 */
#include "batch/batch_options.h"

#include <charconv>
#include <string_view>

namespace stravo::batch {
namespace {

// More threads than this would only wait for one another and the disk.
constexpr std::size_t kMostJobs = 1024;

// Being noreturn, it lets Encoding and LineEnd end in a call to it with no return value after it.
[[noreturn]] void Fail(const std::string& message) { throw TUsageError(message); }

// from_chars accepts neither a sign nor leading space and reports overflow as an error; comparing
// `stop` with `end` refuses trailing characters. So "8" gives 8, while "", "0", "+4", "4x" and
// "1025" are refused.
std::size_t JobCount(const std::string& text) {
    std::size_t jobs = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (text.empty() || error != std::errc() || stop != end || jobs == 0 || jobs > kMostJobs) {
        Fail("--jobs: '" + text + "' is no number of jobs from 1 to " + std::to_string(kMostJobs));
    }
    return jobs;
}

// Words must match exactly, in lower case: "UTF-8" is refused. An empty result stands for "auto",
// which names no fixed encoding.
std::optional<TTextEncoding> Encoding(const std::string& word) {
    if (word == "utf-8") return TTextEncoding::Utf8;
    if (word == "windows-1252") return TTextEncoding::Windows1252;
    if (word == "auto") return std::nullopt;
    Fail("--encoding: '" + word + "' is none of utf-8, windows-1252, auto");
}

// As with Encoding, the empty result stands for the word that fixes nothing, here "keep".
std::optional<TLineEnd> LineEnd(const std::string& word) {
    if (word == "crlf") return TLineEnd::CrLf;
    if (word == "lf") return TLineEnd::Lf;
    if (word == "cr") return TLineEnd::Cr;
    if (word == "keep") return std::nullopt;
    Fail("--line-end: '" + word + "' is none of crlf, lf, cr, keep");
}

// The conflict is tested first, so the second test can only meet the same mode again: "-i -s .new"
// is told that the options exclude one another, "-i -i" that one is given twice. `mode` must not
// be None.
void SetMode(TBatchOptions& options, TOutputMode mode) {
    if (options.mode != TOutputMode::None && options.mode != mode) {
        Fail("--in-place, --output-folder and --suffix exclude one another");
    }
    if (options.mode == mode) Fail("an output option is given twice");
    options.mode = mode;
}

}  // namespace

// Of a repeated --jobs, --encoding or --line-end the last one counts: "--jobs 2 --jobs 4" leaves
// 4. The output options go through SetMode, which refuses a repeat.
TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments) {
    TBatchOptions options;
    std::vector<std::string> plain;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" stands for standard input and so counts as a name. An empty argument lands
        // here too and is refused below if it is a file. After "--" even "-x.txt" is a name.
        if (optionsEnd || argument == "-" || !argument.starts_with("-")) {
            plain.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> attached;
        // Split at the first '=', so a value may hold more of them: "--suffix=.a=b" gives ".a=b".
        // Short options take this form too, as in "-j=4", but "-j4" stays whole and is unknown.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
        }
        // Without an attached value this takes the next argument, whatever it looks like, and
        // moves `i` past it: "--suffix -n" makes "-n" the suffix. Call it once per option, as a
        // second call would swallow one more argument.
        const auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= arguments.size()) Fail(name + " needs a value");
            return arguments[++i];
        };
        // Each option without a value must call this, or "--dry-run=no" would be taken as
        // "--dry-run".
        const auto flag = [&] {
            if (attached) Fail(name + " takes no value");
        };
        if (name == "--help" || name == "-h") {
            flag();
            options.help = true;
        } else if (name == "--version") {
            flag();
            options.version = true;
        } else if (name == "--in-place" || name == "-i") {
            flag();
            SetMode(options, TOutputMode::InPlace);
        } else if (name == "--output-folder" || name == "-o") {
            // The mode is set before the value is read, so a clash of output options is reported
            // ahead of a missing folder.
            SetMode(options, TOutputMode::Folder);
            options.folder = value();
            if (options.folder.empty()) Fail("--output-folder: no folder named");
        } else if (name == "--suffix" || name == "-s") {
            SetMode(options, TOutputMode::Suffix);
            options.suffix = value();
            if (options.suffix.empty()) Fail("--suffix: the suffix is empty");
            // A '/' in the suffix would turn the end of the file name into a folder: "a.txt" with
            // "/b" would become "a.txt/b".
            if (options.suffix.find('/') != std::string::npos) {
                Fail("--suffix: a suffix holds no '/'");
            }
        } else if (name == "--dry-run" || name == "-n") {
            flag();
            options.dryRun = true;
        } else if (name == "--diff") {
            flag();
            options.diff = true;
        } else if (name == "--jobs" || name == "-j") {
            options.jobs = JobCount(value());
        } else if (name == "--encoding") {
            options.encoding = Encoding(value());
        } else if (name == "--line-end") {
            options.lineEnd = LineEnd(value());
        } else {
            Fail("unknown option " + name);
        }
    }
    // Help and version need no recipe or files, so they leave before those checks. The loop has
    // run to its end by then, so "--help --bogus" still fails.
    if (options.help || options.version) return options;
    if (plain.empty()) Fail("no recipe named");
    options.recipe = plain.front();
    // `plain` holds at least the recipe here, so begin() + 1 is valid; with nothing after it, the
    // list is empty and refused next.
    options.files.assign(plain.begin() + 1, plain.end());
    if (options.files.empty()) Fail("no file named");
    std::size_t fromInput = 0;
    for (const std::string& file : options.files) {
        if (file == "-") ++fromInput;
        if (file.empty()) Fail("an empty file name");
    }
    // Standard input can be read to its end only once, so a second '-' would have nothing left to
    // read.
    if (fromInput > 1) Fail("'-' (standard input) is named more than once");
    if (options.recipe == "-" && fromInput > 0) {
        Fail("the recipe and a file cannot both come from standard input");
    }
    // Only a file written beside or over itself needs to be told where: a preview writes
    // nothing, and standard input's result goes to standard output.
    if (options.mode == TOutputMode::None && options.Writes() &&
        fromInput != options.files.size()) {
        // '-' beside a named file gets here too: "- a.txt" counts 1 of 2 from standard input,
        // while '-' alone counts 1 of 1 and passes.
        Fail("say where the results go: --in-place, --output-folder DIR or --suffix TEXT");
    }
    return options;
}

const char* UsageLine() {
    return "usage: stravo-batch RECIPE [--in-place | --output-folder DIR | --suffix TEXT] "
           "[--dry-run] [--diff] [--jobs N] [--encoding E] [--line-end L] FILE...";
}

// Starts with UsageLine, so the two cannot differ there. The option list below it is plain text: a
// change to the names or limits in ParseBatchOptions has to be repeated here by hand.
std::string HelpText() {
    return std::string(UsageLine()) +
           "\n"
           "Runs the commands of RECIPE on the lines of each FILE and saves the result.\n"
           "A FILE '-' is read from standard input and its result written to standard output.\n"
           "\n"
           "Where the results go (one of them, unless only '-' is named or nothing is saved):\n"
           "  -i, --in-place            replace each file, safely, as the window's save does\n"
           "  -o, --output-folder DIR   write each result to DIR under the file's own name\n"
           "  -s, --suffix TEXT         write each result beside its file, as its name + TEXT\n"
           "\n"
           "  -n, --dry-run             save nothing; print rows in, rows out and rows changed\n"
           "      --diff                save nothing; print a unified diff of what would change\n"
           "  -j, --jobs N              run N files at a time (default: one per core)\n"
           "      --encoding E          read the files as utf-8, windows-1252 or auto\n"
           "      --line-end L          end the lines with crlf, lf, cr, or keep each file's\n"
           "  -h, --help                print this help\n"
           "      --version             print the version\n"
           "\n"
           "--encoding and --line-end take the place of the recipe's own lines. A file that\n"
           "fails is named with the reason, and the others still run.\n"
           "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a bad recipe\n"
           "or bad options (then no file is read or written).\n";
}

}  // namespace stravo::batch
