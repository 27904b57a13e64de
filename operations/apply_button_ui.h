#pragma once

#include <QToolButton>

namespace stravo {

/// The small button of a page command: the 16 by 16 picture that every operation button
/// shares, an optional caption beside it and a hint. It takes the focus with the Tab key;
/// Space, Enter and Return press it.
class TApplyButton : public QToolButton {
    Q_OBJECT

  public:
    explicit TApplyButton(const QString& caption = {}, const QString& hint = {},
                          QWidget* parent = nullptr);

    /// The picture of every operation button.
    static QIcon Picture();

    /// Enter or Return in `field` (a field of this button's line) presses this button.
    void RunOnEnter(QWidget* field);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace stravo
