// The handlers of the page "Case".
#include "main_form.h"

namespace stravo {

void TForm1::ConnectCasePage() {}

}  // namespace stravo
