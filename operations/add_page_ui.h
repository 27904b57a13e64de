#pragma once

#include <QWidget>

#include "operations/placement_group_ui.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace stravo {

class TApplyButton;
class TNumberField;

/// The controls of the page "Add", named as its handlers read them.
class TAddPage : public QWidget {
    Q_OBJECT

  public:
    explicit TAddPage(QWidget* parent = nullptr);

    /// The choice of the group "Mode".
    PlaceMode Mode() const;

    // "Mode": where the added text goes.
    TPlacementGroup* GroupBox5 = nullptr;
    QRadioButton* rbPre = nullptr;
    QRadioButton* rbSuf = nullptr;
    QRadioButton* rbPos = nullptr;
    TNumberField* edAddPos = nullptr;
    QWidget* UpDown5 = nullptr;
    // "Add Characters:"
    QLabel* lblAddCharacters = nullptr;
    QLineEdit* edAddChar = nullptr;
    TApplyButton* SpeedButton4 = nullptr;
    // "Add Serial Number:"
    QLabel* lblSerialNumber = nullptr;
    QLabel* lblStart = nullptr;
    TNumberField* edNumStart = nullptr;
    QWidget* UpDown8 = nullptr;
    QLabel* lblMask = nullptr;
    QLineEdit* edNumMask = nullptr;
    TApplyButton* SpeedButton5 = nullptr;
    // "Add DateTime:"
    QLabel* lblDateTime = nullptr;
    QLabel* lblType = nullptr;
    QComboBox* cbDateType = nullptr;
    QLabel* lblFormat = nullptr;
    QComboBox* cbDateFormat = nullptr;
    TApplyButton* SpeedButton9 = nullptr;
};

}  // namespace stravo
