// The handlers of the page "Replace".
#include "main_form.h"

namespace stravo {

void TForm1::ConnectReplacePage() {}

}  // namespace stravo
