#pragma once

#include <QLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <utility>

#include "handler_guard.h"

namespace stravo {

/// One tab of the operation panel. Its page is built the first time the tab is shown or the
/// page is asked for: the controls of all six pages were most of the program's start-up time,
/// and a session may never open most of them.
template <class Page>
class TLazyPage final : public QWidget {
  public:
    /// `ready` runs once, right after the page is built: it names the page and connects it.
    TLazyPage(std::function<void(Page&)> ready, QWidget* parent)
        : QWidget(parent), ready_(std::move(ready)) {
        auto* fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
    }

    /// The page, built now if it was not yet.
    Page* Get() {
        if (page_ == nullptr) {
            page_ = new Page(this);
            layout()->addWidget(page_);
            ready_(*page_);
            if (isVisible()) {
                // Shown and laid out now, not on the next turn of the event loop, so that
                // the tab never paints without its page.
                page_->show();
                layout()->activate();
            }
        }
        return page_;
    }

  protected:
    void showEvent(QShowEvent* event) override {
        RunHandler(this, [this] { Get(); });
        QWidget::showEvent(event);
    }

  private:
    std::function<void(Page&)> ready_;
    Page* page_ = nullptr;
};

}  // namespace stravo
