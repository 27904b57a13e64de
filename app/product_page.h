#pragma once

#include <QString>

namespace stravo {

class TShell;

/// The address of the product's web page, a build setting.
QString ProductUrl();

/// Asks the desktop to open the product's web page; the outcome is not looked at.
void OpenProductWebPage(TShell& shell);

}  // namespace stravo
