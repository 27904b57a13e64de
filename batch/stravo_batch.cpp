// stravo-batch RECIPE [--in-place | --output-folder DIR | --suffix TEXT] [--dry-run] [--diff]
//              [--jobs N] [--encoding E] [--line-end L] FILE...
// Runs a recipe's commands over many files without a window; see HelpText and the man page.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/output_paths.h"
#include "document/save_records.h"
#include "operations/command_table.h"
#include "operations/recipe.h"

namespace {

constexpr int kSomeFailed = 1;
constexpr int kBadUsage = 2;

/// --help: the options, then every command a recipe may hold.
void PrintHelp() {
    std::string text = stravo::batch::HelpText() + "\nCommands of a recipe:\n";
    for (const stravo::TCommand& command : stravo::CommandTable()) {
        std::string call(command.name);
        for (const std::string_view argument : command.arguments) {
            call += ' ';
            call += argument;
        }
        char line[512];
        std::snprintf(line, sizeof line, "  %-34s %.*s\n", call.c_str(),
                      static_cast<int>(command.description.size()), command.description.data());
        text += line;
    }
    std::fputs(text.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit makes the write fail, not the program
    const auto start = std::chrono::steady_clock::now();
    stravo::batch::TBatchOptions options;
    stravo::TRecipe recipe;
    try {
        options = stravo::batch::ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            PrintHelp();
            return 0;
        }
        if (options.version) {
            std::printf("stravo-batch %s\n", STRAVO_VERSION);
            return 0;
        }
        stravo::batch::CheckOutputPaths(options);
    } catch (const stravo::batch::TUsageError& e) {
        std::fprintf(stderr, "stravo-batch: %s\n%s\n", e.what(), stravo::batch::UsageLine());
        return kBadUsage;
    }
    try {
        recipe = stravo::ReadRecipeFile(options.recipe);
    } catch (const stravo::TRecipeError& e) {
        std::fprintf(stderr, "stravo-batch: %s\n", e.what());
        return kBadUsage;
    }
    // A file a crash left torn gets its old text back before anything reads it.
    for (const stravo::TRecoveredSave& save : stravo::RecoverUnfinishedSaves()) {
        std::fprintf(stderr, "stravo-batch: %s\n", stravo::DescribeRecoveredSave(save).c_str());
    }
    const stravo::batch::TBatchOutcome outcome =
        stravo::batch::RunBatch(options, recipe, stdout, stderr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "stravo-batch: %s\n",
                 stravo::batch::SummaryLine(options, outcome, took.count()).c_str());
    return outcome.failed > 0 ? kSomeFailed : 0;
}
