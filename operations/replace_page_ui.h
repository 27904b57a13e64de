#pragma once

#include <QWidget>

#include "operations/apply_button_ui.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace stravo {

/// The controls of the page "Replace", named as its handlers read them: three framed groups
/// without captions, one under the other, each with its fields and its apply button.
class TReplacePage : public QWidget {
    Q_OBJECT

  public:
    explicit TReplacePage(QWidget* parent = nullptr);

    // One text for another.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label11 = nullptr;  // "Match"
    QLineEdit* edmatch = nullptr;
    QLabel* Label12 = nullptr;  // "Replace"
    QLineEdit* edReplace = nullptr;
    TApplyButton* btnReplace = nullptr;
    QCheckBox* chkRegex = nullptr;      // "Regular expression": the match is a pattern
    QCheckBox* chkMatchCase = nullptr;  // "Match case"

    // The first set of characters.
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edmatchAll1 = nullptr;
    QLabel* Label2 = nullptr;  // "Replace"
    QLineEdit* edReplaceAll1 = nullptr;
    TApplyButton* SpeedButton13 = nullptr;

    // The second set of characters.
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edmatchAll2 = nullptr;
    QLabel* Label4 = nullptr;  // "Replace"
    QLineEdit* edReplaceAll2 = nullptr;
    TApplyButton* SpeedButton14 = nullptr;
};

}  // namespace stravo
