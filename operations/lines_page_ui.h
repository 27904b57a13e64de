#pragma once

#include <QWidget>

#include "operations/apply_button_ui.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace stravo {

class TDuplicatesGroup;
class TSortGroup;
class TTrimGroup;

/// The controls of the page "Lines", named as its handlers read them: framed groups one
/// under the other, the first keeping or removing the rows that hold a text or match a
/// pattern.
class TLinesPage : public QWidget {
    Q_OBJECT

  public:
    explicit TLinesPage(QWidget* parent = nullptr);

    // Keeping or removing the rows that match.
    QGroupBox* GroupBoxMatching = nullptr;
    QLabel* LabelLinesMatch = nullptr;  // "Match"
    QLineEdit* edLinesMatch = nullptr;
    QCheckBox* chkLinesRegex = nullptr;      // "Regular expression"
    QCheckBox* chkLinesMatchCase = nullptr;  // "Match case"
    TApplyButton* btnKeepLines = nullptr;    // "Keep Matching Lines"
    TApplyButton* btnRemoveLines = nullptr;  // "Remove Matching Lines"

    // Order, trimming and duplicates.
    TSortGroup* GroupBoxSort = nullptr;
    TTrimGroup* GroupBoxTrim = nullptr;
    TDuplicatesGroup* GroupBoxDuplicates = nullptr;

    /// What scrolls the column of groups, which is taller than the page.
    QScrollArea* Scroller = nullptr;
    /// The page's column of groups; a further group goes in before its closing stretch.
    QVBoxLayout* Groups = nullptr;
};

}  // namespace stravo
