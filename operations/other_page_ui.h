#pragma once

#include <QWidget>

namespace stravo {

/// The controls of the page "Other", named as its handlers read them.
class TOtherPage : public QWidget {
    Q_OBJECT

  public:
    explicit TOtherPage(QWidget* parent = nullptr);
};

}  // namespace stravo
