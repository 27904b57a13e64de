#pragma once

#include <QGroupBox>

#include "operations/apply_button_ui.h"
#include "operations/new_line_duplicates.h"
#include "operations/sort_keys.h"
#include "operations/trim_lines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace stravo {

class TNumberField;

/// The group "Order" of the page "Lines": how "Sort Lines" compares (order, direction, the
/// whole line or one field of it), and the buttons that sort, reverse and shuffle. Without
/// Q_OBJECT: it adds no signal.
class TSortGroup : public QGroupBox {
  public:
    explicit TSortGroup(QWidget* parent);

    TSortOrder Order() const;
    bool Descending() const;
    /// Whether the key is one field rather than the whole line.
    bool ByField() const;

    QLabel* LabelSortOrder = nullptr;  // "Order"
    QComboBox* cbSortOrder = nullptr;  // "Text" ... "Language"
    QRadioButton* rbAscending = nullptr;
    QRadioButton* rbDescending = nullptr;
    QRadioButton* rbWholeLine = nullptr;  // "Whole line"
    QRadioButton* rbField = nullptr;      // "Field"
    TNumberField* edSortField = nullptr;
    QLabel* LabelSeparator = nullptr;  // "Separator"
    QLineEdit* edSeparator = nullptr;  // «\t» stands for a tab, and is the default
    TApplyButton* btnSortLines = nullptr;
    TApplyButton* btnReverseLines = nullptr;
    TApplyButton* btnShuffleLines = nullptr;
};

/// The group "Trim": which ends lose their blanks, and the button.
class TTrimGroup : public QGroupBox {
  public:
    explicit TTrimGroup(QWidget* parent);

    TTrimEnds Ends() const;

    QRadioButton* rbTrimBoth = nullptr;  // "Both ends", chosen at first
    QRadioButton* rbTrimLeading = nullptr;
    QRadioButton* rbTrimTrailing = nullptr;
    TApplyButton* btnTrim = nullptr;
};

/// The group "Duplicates": which rows of a group of equal New Lines stay, when lines count
/// as equal, and the buttons.
class TDuplicatesGroup : public QGroupBox {
  public:
    explicit TDuplicatesGroup(QWidget* parent);

    TDuplicatesKept Kept() const;
    TDuplicateMatch Match() const;

    QComboBox* cbDuplicatesKept = nullptr;    // "Keep first" ... "Only adjacent repeats"
    QCheckBox* chkDupIgnoreCase = nullptr;    // "Ignore case"
    QCheckBox* chkDupIgnoreBlanks = nullptr;  // "Ignore blanks at the ends"
    TApplyButton* btnRemoveDuplicates = nullptr;
    TApplyButton* btnCountDuplicates = nullptr;
};

}  // namespace stravo
