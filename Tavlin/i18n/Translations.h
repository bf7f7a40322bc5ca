#pragma once

#include <QString>

namespace tavlin {

// The string table: Ukrainian source texts are the keys and the base language. Both languages
// have a table built into the application: the Ukrainian one holds the Linux wording of the
// keys that name another system's things, and shows every other key as it stands.
namespace Translations {

// The languages the application has texts for, base language included.
QStringList languages();
// Installs the table for `language` from `directory` (the built-in ones by default). False, and
// the table before stays, when there is no such table.
bool install(const QString& language, const QString& directory = QStringLiteral(":/i18n"));
// The language installed last ("uk" before any).
QString current();

} // namespace Translations

// Looks a text up in the installed table (a free function: QObject::tr would hide it in classes).
QString localized(const char* source);

} // namespace tavlin
