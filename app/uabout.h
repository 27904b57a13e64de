#pragma once

#include <QDialog>

class QLabel;

namespace stravo {

class TShell;

/// The About dialog: the product name, a line of maker text and a link to the product's web
/// page. A fresh one is made for every showing.
class TFMAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TFMAbout(TShell& shell, QWidget* parent = nullptr);

    /// Opens the product's web page; the dialog stays open.
    void Label5Click();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TShell& shell_;
};

}  // namespace stravo
