#pragma once

#include <QDialog>

class QLabel;

namespace stravo {

/// The About dialog: the product name, a line of maker text and the version. A fresh one is
/// made for every showing.
class TFMAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TFMAbout(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
};

}  // namespace stravo
