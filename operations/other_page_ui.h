#pragma once

#include <QWidget>

#include "operations/apply_button_ui.h"

class QLabel;

namespace stravo {

/// The controls of the page "Other", named as its handlers read them: three commands, each a
/// caption above its button, the three 60 pixels apart.
class TOtherPage : public QWidget {
    Q_OBJECT

  public:
    explicit TOtherPage(QWidget* parent = nullptr);

    QLabel* LabelMerge = nullptr;  // "Merge Lines:"
    TApplyButton* btnMerge = nullptr;
    QLabel* LabelDup = nullptr;  // "Duplicate Lines"
    TApplyButton* btnDup = nullptr;
    QLabel* LabelEmpty = nullptr;  // "Empty Lines"
    TApplyButton* btnEmpty = nullptr;
};

}  // namespace stravo
