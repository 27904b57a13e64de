#include "case_page_ui.h"

namespace stravo {

TCasePage::TCasePage(QWidget* parent) : QWidget(parent) {}

}  // namespace stravo
