#pragma once

#include <QWidget>

namespace stravo {

/// The controls of the page "Case", named as its handlers read them.
class TCasePage : public QWidget {
    Q_OBJECT

  public:
    explicit TCasePage(QWidget* parent = nullptr);
};

}  // namespace stravo
