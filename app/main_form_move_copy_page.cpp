// The handlers of the page "Move/Copy".
#include "main_form.h"

namespace stravo {

void TForm1::ConnectMoveCopyPage() {}

}  // namespace stravo
