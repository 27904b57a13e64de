#include "other_page_ui.h"

namespace stravo {

TOtherPage::TOtherPage(QWidget* parent) : QWidget(parent) {}

}  // namespace stravo
