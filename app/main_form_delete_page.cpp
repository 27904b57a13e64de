// The handlers of the page "Delete".
#include "main_form.h"

namespace stravo {

void TForm1::ConnectDeletePage() {}

}  // namespace stravo
