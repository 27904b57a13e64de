#pragma once

#include <QWidget>
#include <functional>

namespace stravo {

/// One tab of the operation panel. Its page is built the first time the tab is shown or the
/// page is asked for: the controls of all six pages were most of the program's start-up time,
/// and a session may never open most of them.
class TLazyPage final : public QWidget {
  public:
    /// `build` makes the page as a child of the widget it is given; `ready` runs once, right
    /// after the page is built, to name it and connect it.
    TLazyPage(std::function<QWidget*(QWidget*)> build, std::function<void(QWidget&)> ready,
              QWidget* parent);

    /// The page, built now if it was not yet.
    QWidget* Get();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::function<QWidget*(QWidget*)> build_;
    std::function<void(QWidget&)> ready_;
    QWidget* page_ = nullptr;
};

}  // namespace stravo
