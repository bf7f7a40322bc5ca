#pragma once

#include <QString>

namespace tavlin {

// The string table: Ukrainian source texts are the keys and the base language; other languages
// come from the translations built into the application.
namespace Translations {

// The languages the application has texts for, base language included.
QStringList languages();
// Installs the table for `language` ("uk" needs none). False when there is no such table.
bool install(const QString& language);
// The language installed last ("uk" before any).
QString current();

} // namespace Translations

// Looks a text up in the installed table (a free function: QObject::tr would hide it in classes).
QString localized(const char* source);

} // namespace tavlin
