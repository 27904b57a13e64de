#pragma once

#include <QWidget>

namespace stravo {

/// The controls of the page "Delete", named as its handlers read them.
class TDeletePage : public QWidget {
    Q_OBJECT

  public:
    explicit TDeletePage(QWidget* parent = nullptr);
};

}  // namespace stravo
