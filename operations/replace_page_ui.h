#pragma once

#include <QWidget>

namespace stravo {

/// The controls of the page "Replace", named as its handlers read them.
class TReplacePage : public QWidget {
    Q_OBJECT

  public:
    explicit TReplacePage(QWidget* parent = nullptr);
};

}  // namespace stravo
