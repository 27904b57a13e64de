#include "app/lazy_page.h"

#include <QLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

#include "app/handler_guard.h"

namespace stravo {

TLazyPage::TLazyPage(std::function<QWidget*(QWidget*)> build, std::function<void(QWidget&)> ready,
                     QWidget* parent)
    : QWidget(parent), build_(std::move(build)), ready_(std::move(ready)) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
}

QWidget* TLazyPage::Get() {
    if (page_ == nullptr) {
        page_ = build_(this);
        layout()->addWidget(page_);
        ready_(*page_);
        if (isVisible()) {
            // Shown and laid out now, not on the next turn of the event loop, so that the tab
            // never paints without its page.
            page_->show();
            layout()->activate();
        }
    }
    return page_;
}

void TLazyPage::showEvent(QShowEvent* event) {
    RunHandler(this, [this] { Get(); });
    QWidget::showEvent(event);
}

}  // namespace stravo
