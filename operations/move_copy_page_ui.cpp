#include "move_copy_page_ui.h"

namespace stravo {

TMoveCopyPage::TMoveCopyPage(QWidget* parent) : QWidget(parent) {}

}  // namespace stravo
