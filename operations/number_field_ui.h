#pragma once

#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace stravo {

/// The key filter shared by every number field: true when the key press types a character
/// other than a digit, Backspace, LF or CR and must be discarded. Keys that type no character
/// (arrows, Delete, Home, End, Tab) and shortcuts such as copy and paste pass.
bool edFirstKeyPress(const QKeyEvent& key);

/// An edit field for a whole number with an up/down spin button attached to its right edge.
/// The text starts as "1". The spin range binds only the spin button and the Up/Down keys:
/// a typed value outside it stays, and so does pasted text; there is no length limit.
class TNumberField : public QWidget {
    Q_OBJECT

  public:
    TNumberField(int minimum, int maximum, QWidget* parent = nullptr);

    /// The edit field itself.
    QLineEdit* Edit() const { return edit_; }
    /// The spin button: the column of the up and down arrows.
    QWidget* UpDown() const { return upDown_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    QString Text() const;
    void SetText(const QString& text);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

    /// One press of the spin button: +1 up, -1 down, never past the range. A text that is no
    /// number within the range is first put to the nearest end of the range (the minimum for
    /// a text that is no number), and that press makes no further step.
    void StepBy(int delta);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int minimum_;
    int maximum_;
    QLineEdit* edit_;
    QWidget* upDown_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace stravo
