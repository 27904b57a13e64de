#include "delete_page_ui.h"

namespace stravo {

TDeletePage::TDeletePage(QWidget* parent) : QWidget(parent) {}

}  // namespace stravo
