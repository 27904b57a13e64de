#include "replace_page_ui.h"

namespace stravo {

TReplacePage::TReplacePage(QWidget* parent) : QWidget(parent) {}

}  // namespace stravo
