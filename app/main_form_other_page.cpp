// The handlers of the page "Other".
#include "main_form.h"

namespace stravo {

void TForm1::ConnectOtherPage() {}

}  // namespace stravo
