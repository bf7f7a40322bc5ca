#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace tavlin {

namespace {

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString& currentLanguage()
{
    static QString language = QStringLiteral("uk");
    return language;
}

} // namespace

QStringList Translations::languages()
{
    return {QStringLiteral("en"), QStringLiteral("uk")};
}

bool Translations::install(const QString& language)
{
    auto& translator = installed();
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    if (language == QLatin1String("uk")) {
        currentLanguage() = language;
        return true;
    }
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral(":/i18n/tavlin_%1.qm").arg(language)))
        return false;
    QCoreApplication::installTranslator(loaded.get());
    translator = std::move(loaded);
    currentLanguage() = language;
    return true;
}

QString Translations::current()
{
    return currentLanguage();
}

QString localized(const char* source)
{
    return QCoreApplication::translate("Tavlin", source);
}

} // namespace tavlin
