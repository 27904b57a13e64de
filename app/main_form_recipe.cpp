// The menu "Recipe": the commands that made the rows, saved to a file and run again.
#include <QFileInfo>
#include <QLocale>
#include <new>
#include <stdexcept>

#include "app/failure_text.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "document/work_meter.h"
#include "operations/command_table.h"
#include "operations/recipe.h"

namespace stravo {

// Runs commands by name and logs them, so that the log can be written to a recipe file and a
// recipe file can be run on the rows. RunCommand is the path the page handlers take: it finds the
// command, runs it and records it afterwards. RunRecipeClick runs a whole file through RunRecipe
// and records its calls together. Both tell the log whether the step count of the rows changed
// during the run.
const QString TForm1::kRecipeFilters = QStringLiteral("Recipe (*.recipe);;All files (*)");

namespace {

const QString kRecipeFilter = QStringLiteral("Recipe (*.recipe)");

QString CommandCount(std::size_t count) {
    const QString number = QLocale().toString(static_cast<qulonglong>(count));
    // A count of 1 gives "1 command", while 0 and 2 give "0 commands" and "2 commands". Larger
    // numbers are written as the default locale writes them.
    return count == 1 ? QStringLiteral("1 command") : QStringLiteral("%1 commands").arg(number);
}

}  // namespace

// The names come from the program's own handlers, so an unknown one is a logic error and not bad
// input. A command that throws is not recorded, because Record is reached only after the run.
void TForm1::RunCommand(std::string_view name, std::vector<std::string> arguments) {
    const TCommand* command = FindCommand(name);
    if (command == nullptr) throw std::logic_error("no command " + std::string(name));
    const std::uint64_t steps = lines_.StepCount();
    RunTableCommand(lines_, *command, arguments);
    recipeLog_.Record({{command, std::move(arguments)}}, lines_.StepCount() != steps);
}

void TForm1::SaveRecipeClick() {
    TRecipe recipe;
    recipe.calls = recipeLog_.Calls();
    // Texts beyond ASCII are bytes of the rows' encoding: files must be read in it.
    if (HoldsEncodedText(recipe)) recipe.encoding = lines_.Encoding();
    if (recipe.calls.empty()) {
        StatusBar1->ShowNote(
            QStringLiteral("No command has run since the last load: there is no recipe to save."));
        return;
    }
    const std::optional<QString> target =
        ChooseSaveTarget(kRecipeFilters, kRecipeFilter, QStringLiteral(".recipe"));
    if (!target) return;
    try {
        WriteRecipeFile(LocalPath(*target), recipe);
    } catch (...) {
        shell_->ShowError(
            QStringLiteral("Cannot save the recipe %1:\n%2")
                .arg(QuotedFileName(*target), FailureReason(std::current_exception())));
        return;
    }
    // Reached only after the file was written, so a failed save does not change the folder that
    // the next open dialog starts in.
    lastFolder_ = QFileInfo(*target).absolutePath();
    StatusBar1->ShowNote(QStringLiteral("Saved %1 to %2.")
                             .arg(CommandCount(recipe.calls.size()), QuotedFileName(*target)));
}

void TForm1::RunRecipeClick() {
    const std::optional<QString> path = shell_->OpenFile(kRecipeFilters, lastFolder_);
    if (!path) return;
    TRecipe recipe;
    try {
        recipe = ReadRecipeFile(LocalPath(*path));
    } catch (const TRecipeError& e) {
        shell_->ShowError(
            QStringLiteral("Cannot run the recipe:\n%1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    lastFolder_ = QFileInfo(*path).absolutePath();
    // A recipe that names no encoding, or holds no text that depends on one, passes this check
    // whatever the encoding of the rows.
    if (recipe.encoding && *recipe.encoding != lines_.Encoding() && HoldsEncodedText(recipe)) {
        // Its texts would go into the rows as bytes of another encoding.
        shell_->ShowError(QStringLiteral("Cannot run the recipe:\n%1: its texts are %2 and the "
                                         "rows %3; convert the rows first.")
                              .arg(*path, QString::fromUtf8(EncodingName(*recipe.encoding)),
                                   QString::fromUtf8(EncodingName(lines_.Encoding()))));
        return;
    }
    StatusBar1->ShowNote({});
    const std::uint64_t steps = lines_.StepCount();
    // RunRecipe reports through this the index of the call that failed; the last handler uses it
    // to name the line and the command.
    std::size_t failed = 0;
    try {
        RunRecipe(lines_, recipe, &failed);
    } catch (const TWorkCancelled&) {
        throw;  // said on the status bar, as for any command
    } catch (const std::bad_alloc&) {
        // Kept away from the handler below, which would blame the shortage of memory on one
        // command of the recipe.
        throw;
    } catch (...) {
        const TRecipeCall& call = recipe.calls[failed];
        shell_->ShowError(
            QStringLiteral("Nothing changed: %1:%2: %3: %4")
                .arg(*path)
                .arg(call.line)
                .arg(QString::fromUtf8(call.command->name.data(),
                                       static_cast<qsizetype>(call.command->name.size())),
                     FailureReason(std::current_exception())));
        return;
    }
    recipeLog_.Record(recipe.calls, lines_.StepCount() != steps);
    // The file's line end is the recipe's from now on; its encoding is for files it loads,
    // and these rows are loaded already.
    if (recipe.lineEnd) SetLineEnd(*recipe.lineEnd);
    StatusBar1->ShowNote(QStringLiteral("Ran %1 of %2.")
                             .arg(CommandCount(recipe.calls.size()), QuotedFileName(*path)));
}

}  // namespace stravo
