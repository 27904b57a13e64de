/*
 * Builds the table of text commands, one function for each group of entries, joined by
 * TextPageCommands. An entry holds a name, the names of its arguments, a help text and a function
 * that runs on the line list; where arguments need it, a check that gets the same arguments but no
 * list follows. Arguments arrive as strings, and the index in `a` is the place in the entry's own
 * list of names, so reordering those names means changing both functions. The entries that read
 * something besides the list and their arguments, the clock or a file, end in `false`.
 */
#include "operations/add_page.h"
#include "operations/case_page.h"
#include "operations/command_parts.h"
#include "operations/command_words.h"
#include "operations/delete_page.h"
#include "operations/move_copy_page.h"
#include "operations/other_page.h"
#include "operations/replace_page.h"

namespace stravo {
namespace {

/// MODE and POS, where POS counts only for "pos".
void CheckPlacement(const std::string& mode, const std::string& position) {
    // The mode is parsed here whichever it is, by the same function the commands run with. POS is
    // looked at for "pos" alone, so with the other modes its content does not matter to the check.
    if (PlaceModeArgument(mode) == PlaceMode::AtPosition) CheckNumberField(position);
}

TCommands AddPage() {
    return {
        {"add",
         {"TEXT", "MODE", "POS"},
         "TEXT put in each New Line: in front (prefix), at the end (suffix), or after "
         "character POS (pos)",
         [](TLineList& list, const TArguments& a) {
             // POS is handed on as the string it came as, also for the modes that make no use of
             // it.
             AddCharacters(list, a[0], PlaceModeArgument(a[1]), a[2]);
         },
         [](const TArguments& a) { CheckPlacement(a[1], a[2]); }},
        {"serial",
         {"START", "MASK", "MODE", "POS"},
         "START plus the row's index, zero-padded to MASK's length, placed as add does",
         [](TLineList& list, const TArguments& a) {
             // MASK pushes MODE and POS one place further than in add and date, to a[2] and a[3];
             // the check below has to use the same places.
             AddSerialNumber(list, a[0], a[1], PlaceModeArgument(a[2]), a[3]);
         },
         [](const TArguments& a) {
             // START is a number whatever the mode is, so it is checked apart from the placement.
             // MASK gets no check here.
             CheckNumberField(a[0]);
             CheckPlacement(a[2], a[3]);
         }},
        {"date",
         {"FORMAT", "MODE", "POS"},
         "the date and time now, in FORMAT (YYYY MM DD HH MM SS ZZZ), placed as add does",
         [](TLineList& list, const TArguments& a) {
             // ReadLocalClock is passed, not called: building the table or checking the arguments
             // reads no time, and the clock is left to AddDateTime when the command runs.
             AddDateTime(list, a[0], PlaceModeArgument(a[1]), a[2], ReadLocalClock);
         },
         [](const TArguments& a) { CheckPlacement(a[1], a[2]); },
         false},  // reads the clock
    };
}

TCommands DeletePage() {
    // Shared by remove-first and remove-last, which both have their number in a[0]. It captures
    // nothing, so the copies in the entries stay valid after this function returns.
    const auto oneNumber = [](const TArguments& a) { CheckNumberField(a[0]); };
    return {
        {"remove-first",
         {"N"},
         "the first N characters of each New Line removed",
         [](TLineList& list, const TArguments& a) { RemoveFirst(list, a[0]); },
         oneNumber},
        {"remove-last",
         {"N"},
         "the last N characters of each New Line removed",
         [](TLineList& list, const TArguments& a) { RemoveLast(list, a[0]); },
         oneNumber},
        {"remove-range",
         {"FROM", "TO"},
         "characters FROM to TO (counting from 1) of each New Line removed",
         [](TLineList& list, const TArguments& a) { RemoveRange(list, a[0], a[1]); },
         [](const TArguments& a) {
             // FROM and TO are checked one by one and not against each other, so what FROM 5 with
             // TO 2 does is up to RemoveRange.
             CheckNumberField(a[0]);
             CheckNumberField(a[1]);
         }},
        {"remove-chars",
         {"TEXT"},
         "every TEXT removed, letter case ignored",
         [](TLineList& list, const TArguments& a) { RemoveChars(list, a[0]); }},
        {"remove-from",
         {"MARKER"},
         "each New Line cut at the first MARKER",
         [](TLineList& list, const TArguments& a) { RemoveFromMarker(list, a[0]); }},
        {"remove-to",
         {"MARKER"},
         "everything through the first MARKER removed",
         [](TLineList& list, const TArguments& a) { RemoveToMarker(list, a[0]); }},
        {"remove-numbers",
         {},
         "every digit 0-9 removed",
         [](TLineList& list, const TArguments&) { RemoveAllNumbers(list); }},
        {"remove-symbols",
         {},
         "every symbol and space of \"Remove All Symbol:\" removed",
         [](TLineList& list, const TArguments&) { RemoveAllSymbols(list); }},
        {"remove-non-chars",
         {},
         "remove-numbers, then remove-symbols",
         [](TLineList& list, const TArguments&) { RemoveAllNonCharacters(list); }},
        {"remove-blank",
         {},
         "each row whose Old Line is blank removed",
         [](TLineList& list, const TArguments&) { RemoveBlankLines(list); }},
    };
}

// Only CASE and the regular expression have a check, for they have a form to keep to; the entries
// that take plain texts leave the check out.
TCommands ReplacePage() {
    return {
        {"replace",
         {"MATCH", "REPLACEMENT"},
         "every MATCH replaced by REPLACEMENT, letter case ignored",
         [](TLineList& list, const TArguments& a) { ReplaceText(list, a[0], a[1]); }},
        {"replace-case",
         {"MATCH", "REPLACEMENT", "CASE"},
         "every MATCH replaced by REPLACEMENT; CASE is ignore-case or match-case",
         [](TLineList& list, const TArguments& a) {
             // "replace" is the same call as the second branch, so a change to ReplaceText shows
             // in both commands.
             if (LetterCaseArgument(a[2]) == TLetterCase::Match) {
                 ReplaceTextMatchingCase(list, a[0], a[1]);
             } else {
                 ReplaceText(list, a[0], a[1]);
             }
         },
         [](const TArguments& a) { LetterCaseArgument(a[2]); }},
        {"replace-regex",
         {"PATTERN", "REPLACEMENT", "CASE"},
         "every match of the regular expression replaced ($1, ${name}, \\U, \\L, \\E)",
         [](TLineList& list, const TArguments& a) {
             ReplacePattern(list, a[0], a[1], LetterCaseArgument(a[2]));
         },
         [](const TArguments& a) { CheckPattern(a[0], a[1], LetterCaseArgument(a[2])); }},
        {"replace-set",
         {"SET", "REPLACEMENT"},
         "every one of the characters of SET replaced by REPLACEMENT",
         [](TLineList& list, const TArguments& a) { ReplaceCharSet(list, a[0], a[1]); }},
    };
}

TCommands CasePage() {
    return {
        {"lower",
         {},
         "each New Line in lower case",
         [](TLineList& list, const TArguments&) { LowerCase(list); }},
        {"upper",
         {},
         "each New Line in upper case",
         [](TLineList& list, const TArguments&) { UpperCase(list); }},
        {"title",
         {},
         "each word's first letter in upper case, the rest in lower case",
         [](TLineList& list, const TArguments&) { TitleCase(list); }},
    };
}

TCommands MoveCopyPage() {
    // One check serves both entries because their arguments stand in the same order: the range in
    // a[0] and a[1], the placement in a[2] and a[3]. A new argument in one of them would need a
    // check of its own.
    const auto check = [](const TArguments& a) {
        CheckNumberField(a[0]);
        CheckNumberField(a[1]);
        CheckPlacement(a[2], a[3]);
    };
    return {
        {"copy",
         {"FROM", "TO", "MODE", "POS"},
         "characters FROM to TO of each New Line copied to where MODE and POS say",
         [](TLineList& list, const TArguments& a) {
             CopyText(list, a[0], a[1], PlaceModeArgument(a[2]), a[3]);
         },
         check},
        {"move",
         {"FROM", "TO", "MODE", "POS"},
         "characters FROM to TO of each New Line moved to where MODE and POS say",
         [](TLineList& list, const TArguments& a) {
             MoveText(list, a[0], a[1], PlaceModeArgument(a[2]), a[3]);
         },
         check},
    };
}

// The empty braces in merge hold the place of the check, so that the `false` behind them lands in
// the last member. FILE is therefore not looked at before the command runs.
TCommands OtherPage() {
    return {
        {"merge",
         {"FILE"},
         "line i of FILE appended to the New Line of row i",
         [](TLineList& list, const TArguments& a) { MergeLines(list, a[0]); },
         {},
         false},  // reads a file
        {"dedupe",
         {},
         "only the first row of each group of equal Old Lines kept",
         [](TLineList& list, const TArguments&) { RemoveDuplicateLines(list); }},
        {"remove-empty",
         {},
         "each row whose New Line is blank removed",
         [](TLineList& list, const TArguments&) { RemoveEmptyLines(list); }},
    };
}

}  // namespace

// The pages follow one another in the order of the braced list, and each keeps its own order:
// "add" comes first and "remove-empty" last.
TCommands TextPageCommands() {
    TCommands all;
    // The elements of a braced list are const, so each page is copied into `part`, which can then
    // be changed; a reference to the element would leave nothing to move from.
    for (TCommands part :
         {AddPage(), DeletePage(), ReplacePage(), CasePage(), MoveCopyPage(), OtherPage()}) {
        // Only the entries of the copy are emptied by the move, and that copy ends with this pass
        // of the outer loop.
        for (TCommand& c : part) all.push_back(std::move(c));
    }
    return all;
}

}  // namespace stravo
