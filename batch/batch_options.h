#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/line_end.h"
#include "document/text_encoding.h"

namespace stravo::batch {

/// Where each result goes.
enum class TOutputMode { None, InPlace, Folder, Suffix };

/// What the command line asks for.
struct TBatchOptions {
    bool help = false;
    bool version = false;
    std::string recipe;
    TOutputMode mode = TOutputMode::None;
    std::string folder;  ///< with TOutputMode::Folder
    std::string suffix;  ///< with TOutputMode::Suffix
    bool dryRun = false;
    bool diff = false;
    std::size_t jobs = 0;  ///< 0: one per core
    /// Empty: as the recipe says, else as the window would choose.
    std::optional<std::optional<TTextEncoding>> encoding;
    /// Empty: as the recipe says; an empty inner value keeps each file's own.
    std::optional<std::optional<TLineEnd>> lineEnd;
    std::vector<std::string> files;  ///< "-": standard input to standard output
    /// Whether results are written anywhere at all.
    bool Writes() const { return !dryRun && !diff; }
};

/// A command line that cannot be used; what() says why.
class TUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Reads the arguments after the program's name; throws TUsageError. Options may stand
/// anywhere, "--" ends them, and "--name=value" is "--name value".
TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments);

/// The one-line usage, for errors.
const char* UsageLine();
/// The text of --help.
std::string HelpText();

}  // namespace stravo::batch
