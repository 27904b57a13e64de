#pragma once

#include <QWidget>

#include "operations/placement_group_ui.h"

class QLabel;
class QRadioButton;

namespace stravo {

class TApplyButton;
class TNumberField;

/// The controls of the page "Move/Copy", named as its handlers read them.
class TMoveCopyPage : public QWidget {
    Q_OBJECT

  public:
    explicit TMoveCopyPage(QWidget* parent = nullptr);

    /// The choice of the group "Destination"; this page's own, apart from the page "Add".
    PlaceMode Mode() const;

    // The source range, on one line.
    QLabel* lblSourceFrom = nullptr;
    TNumberField* edStart = nullptr;
    QWidget* UpDown6 = nullptr;
    QLabel* lblTo = nullptr;
    TNumberField* edStop = nullptr;
    QWidget* UpDown7 = nullptr;
    // "Destination"
    TPlacementGroup* GroupBox3 = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb3 = nullptr;
    TNumberField* edIPos = nullptr;
    QWidget* UpDown9 = nullptr;
    // The commands.
    TApplyButton* SpeedButton3 = nullptr;  // "Copy"
    TApplyButton* SpeedButton6 = nullptr;  // "Move"
};

}  // namespace stravo
