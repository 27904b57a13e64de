/*
 * Passes STRAVO_PRODUCT_URL, which the build must define as a quoted string literal, to the shell.
 */
#include "app/product_page.h"

#include <QUrl>

#include "app/shell.h"

namespace stravo {

QString ProductUrl() { return QStringLiteral(STRAVO_PRODUCT_URL); }

void OpenProductWebPage(TShell& shell) { shell.OpenUrl(QUrl(ProductUrl())); }

}  // namespace stravo
