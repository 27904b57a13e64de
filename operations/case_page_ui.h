#pragma once

#include <QWidget>

#include "operations/apply_button_ui.h"

namespace stravo {

/// The controls of the page "Case", named as its handlers read them: three captioned apply
/// buttons, one under the other.
class TCasePage : public QWidget {
    Q_OBJECT

  public:
    explicit TCasePage(QWidget* parent = nullptr);

    TApplyButton* SpeedButton1 = nullptr;   // "Lower Case"
    TApplyButton* SpeedButton2 = nullptr;   // "Upper Case"
    TApplyButton* SpeedButton10 = nullptr;  // "Title Case"
};

}  // namespace stravo
