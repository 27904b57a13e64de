#pragma once

#include <QWidget>

namespace stravo {

/// The controls of the page "Move/Copy", named as its handlers read them.
class TMoveCopyPage : public QWidget {
    Q_OBJECT

  public:
    explicit TMoveCopyPage(QWidget* parent = nullptr);
};

}  // namespace stravo
