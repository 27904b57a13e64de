// The handlers of the page "Add".
#include "main_form.h"

namespace stravo {

void TForm1::ConnectAddPage() {}

}  // namespace stravo
