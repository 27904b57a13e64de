#pragma once

#include <QWidget>

#include "operations/apply_button_ui.h"
#include "operations/number_field_ui.h"

class QFrame;
class QLabel;
class QLineEdit;

namespace stravo {

/// The controls of the page "Delete", named as its handlers read them: one command per line,
/// top to bottom, each with its caption, its fields and its apply button at the right edge.
class TDeletePage : public QWidget {
    Q_OBJECT

  public:
    explicit TDeletePage(QWidget* parent = nullptr);

    QLabel* LabelFirst = nullptr;  // "Remove First:"
    TNumberField* edFirst = nullptr;
    QWidget* UpDown1 = nullptr;
    TApplyButton* btnDeleteFirst = nullptr;

    QLabel* LabelLast = nullptr;  // "Remove Last:"
    TNumberField* edLast = nullptr;
    QWidget* UpDown2 = nullptr;
    TApplyButton* btnDeletelast = nullptr;

    QLabel* LabelFrom = nullptr;  // "Remove From:"
    TNumberField* edFrom = nullptr;
    QWidget* UpDown3 = nullptr;
    QLabel* LabelTo = nullptr;  // "To"
    TNumberField* edTo = nullptr;
    QWidget* UpDown4 = nullptr;
    TApplyButton* btnDeleteFrom = nullptr;

    QLabel* LabelRemChar = nullptr;  // "Remove Chars:"
    QLineEdit* edRemChar = nullptr;
    TApplyButton* SpeedButton7 = nullptr;

    QLabel* LabelFromChar = nullptr;  // "Remove All From Chars:"
    QLineEdit* edfromChar = nullptr;
    TApplyButton* SpeedButton16 = nullptr;

    QLabel* LabelToChar = nullptr;  // "Remove All to Chars:"
    QLineEdit* edtoChar = nullptr;
    TApplyButton* SpeedButton17 = nullptr;

    QLabel* LabelNumbers = nullptr;  // "Remove All Numbers:"
    TApplyButton* SpeedButton8 = nullptr;

    QLabel* LabelSymbol = nullptr;  // "Remove All Symbol:"
    TApplyButton* SpeedButton11 = nullptr;

    QLabel* LabelNonChars = nullptr;  // "Remove All Non Characters:"
    TApplyButton* SpeedButton12 = nullptr;

    /// The thin rule that sets the one row-removing command apart from the others.
    QFrame* BlankLinesRule = nullptr;
    QLabel* LabelBlank = nullptr;  // "Remove Blank Lines"
    TApplyButton* SpeedButton15 = nullptr;
};

}  // namespace stravo
