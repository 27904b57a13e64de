#include "add_page_ui.h"

namespace stravo {

TAddPage::TAddPage(QWidget* parent) : QWidget(parent) {}

}  // namespace stravo
