#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_end.h"
#include "document/line_list.h"
#include "document/text_encoding.h"
#include "operations/command_table.h"

// A recipe: a text file of commands from the command table, one a line, that the window
// saves and runs and the batch program runs over many files.
//
//   stravo-recipe 1
//   # comment lines start with '#'
//   encoding utf-8|windows-1252|auto        (optional, before the first command)
//   line-end crlf|lf|cr|keep                (optional, before the first command)
//   NAME ARG...
//
// An argument that is empty or holds blanks, quotes, backslashes or bytes that are no
// printable UTF-8 is written in double quotes, with \" \\ \t and \xHH inside.

namespace stravo {

/// The format version this program writes and the latest it reads.
inline constexpr int kRecipeVersion = 1;

/// One command of a recipe with its arguments, and the line it stands on (from 1; 0 for a
/// call not read from a file).
struct TRecipeCall {
    const TCommand* command;
    std::vector<std::string> arguments;
    std::size_t line = 0;
};

/// What a recipe does: its commands, and how the files it runs on are read and written.
struct TRecipe {
    std::optional<TTextEncoding> encoding;  // empty: auto (as the window chooses)
    std::optional<TLineEnd> lineEnd;        // empty: keep the file's own
    std::vector<TRecipeCall> calls;
};

/// What is wrong with a recipe; what() is the whole message, e.g.
/// "cleanup.recipe:3: replace-regex: missing closing parenthesis at 5".
class TRecipeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Reads a recipe, checking every line, argument and pattern; `fileName` leads each error.
TRecipe ParseRecipe(std::string_view text, std::string_view fileName);
/// ParseRecipe of the file at `path`; an unreadable file is a TRecipeError too.
TRecipe ReadRecipeFile(const std::string& path);
/// Text that ParseRecipe reads back to the same recipe.
std::string FormatRecipe(const TRecipe& recipe);
/// One argument as a recipe writes it: bare where it can be, else quoted.
std::string FormatRecipeArgument(std::string_view argument);
/// Whether an argument holds a byte beyond ASCII: such texts are of one encoding only.
bool HoldsEncodedText(const TRecipe& recipe);
/// Writes `recipe` to the file at `path`, replacing it safely; throws TFileError.
void WriteRecipeFile(const std::string& path, const TRecipe& recipe);
/// Runs every call as one undoable step; on failure the list is unchanged, `failedCall` (where
/// given) is set to the index of the call that failed, and the error propagates.
void RunRecipe(TLineList& list, const TRecipe& recipe, std::size_t* failedCall = nullptr);

}  // namespace stravo
