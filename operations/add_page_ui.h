#pragma once

#include <QWidget>

namespace stravo {

/// The controls of the page "Add", named as its handlers read them.
class TAddPage : public QWidget {
    Q_OBJECT

  public:
    explicit TAddPage(QWidget* parent = nullptr);
};

}  // namespace stravo
