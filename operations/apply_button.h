#pragma once

#include <QToolButton>

namespace stravo {

/// The small button of a page command: the 16 by 16 picture that every operation button
/// shares, an optional caption beside it and a hint. It never takes the keyboard focus.
class TApplyButton : public QToolButton {
    Q_OBJECT

  public:
    explicit TApplyButton(const QString& caption = {}, const QString& hint = {},
                          QWidget* parent = nullptr);

    /// The picture of every operation button.
    static QIcon Picture();
};

}  // namespace stravo
