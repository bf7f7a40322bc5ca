/*
 * Offers the interface languages as picker rows, stores the chosen one as an override, and words
 * the state of the login item and notifications. The language list is built and sorted once in the
 * constructor, and rows and indexes rest on that order. A new choice is stored at once, then
 * compared with the override at launch to decide whether a relaunch is offered. Changes in the
 * connected services are forwarded as one changed signal, on which bindings read the getters
 * again.
 */
#include "GeneralPaneModel.h"

#include "Translations.h"
#include "texts/Texts.h"

#include <QCollator>
#include <QLocale>
#include <QVariantMap>

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tavlin {

GeneralPaneModel::GeneralPaneModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
    languages_ = languages(deps_.language->codes(), Texts::locale());
    // A missing override is held as an empty code, which stands for the system language.
    language_ = deps_.language->override().value_or(QString());
    atLaunch_ = deps_.language->overrideAtLaunch().value_or(QString());

    Preferences* p = deps_.preferences;
    connect(p, &Preferences::notifyAutoStopChanged, this, &GeneralPaneModel::changed);
    connect(p, &Preferences::notifyLidReportChanged, this, &GeneralPaneModel::changed);
    connect(deps_.loginItem, &LoginItem::statusChanged, this, &GeneralPaneModel::changed);
    connect(deps_.loginItem, &LoginItem::errorChanged, this, &GeneralPaneModel::changed);
    connect(deps_.notifier, &Notifier::stateChanged, this, &GeneralPaneModel::changed);
    connect(deps_.engine, &SessionController::sessionChanged, this, &GeneralPaneModel::changed);
}

std::vector<GeneralPaneModel::Language> GeneralPaneModel::languages(const QStringList& codes, const QString& collationLocale)
{
    std::vector<Language> list;
    for (const QString& code : codes) {
        const QByteArray id = code.toUtf8();
        const icu::Locale locale(id.constData());
        icu::UnicodeString name;
        locale.getDisplayName(locale, name);
        // ICU may give no name; the code itself then serves as the row's text.
        QString text = name.isEmpty()
            ? code
            : QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
        if (!text.isEmpty()) {
            // A character outside the basic plane takes two UTF-16 units, and cutting after one
            // would split the pair. For "українська" one unit is enough: "У" plus "країнська".
            const int first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
            // The language's own rules matter here: a Turkish "i" becomes "İ", not "I".
            text = QLocale(code).toUpper(text.left(first)) + text.mid(first);
        }
        list.push_back({code, text});
    }
    QCollator collator{QLocale(collationLocale)};
    // Names that compare equal keep the order of the incoming codes.
    std::stable_sort(list.begin(), list.end(),
                     [&collator](const Language& a, const Language& b) { return collator.compare(a.name, b.name) < 0; });
    return list;
}

InterfaceLanguage::SessionToResume GeneralPaneModel::resumeFor(const std::optional<Session>& session)
{
    if (!session)
        return std::nullopt;
    return session->history.endsAt;
}

bool GeneralPaneModel::notificationWarning(Notifier::State state, bool autoStop, bool lidReport)
{
    // Unavailable gives no warning, and neither does a refusal while both notices are switched
    // off.
    return (state == Notifier::State::denied || state == Notifier::State::notAsked) && (autoStop || lidReport);
}

QString GeneralPaneModel::notificationAction(Notifier::State state, bool opensSettings)
{
    if (state == Notifier::State::notAsked)
        return localized("Дозволити");
    return opensSettings ? localized("Відкрити параметри") : QString();
}

QVariantList GeneralPaneModel::languageItems() const
{
    // Rows are told apart by position, so their values are all 0. Row 0 is the system language,
    // row 1 a separator, and the languages start at row 2.
    PickerItems items{{localized("Як у системі"), 0}, {{}, 0, true}};
    for (const Language& language : languages_)
        items.push_back({language.name, 0});
    return toVariantList(items);
}

int GeneralPaneModel::languageIndex() const
{
    if (language_.isEmpty())
        return 0;
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].code == language_)
            return static_cast<int>(i) + 2;
    // An override that is not in the list shows as the system row.
    return 0;
}

void GeneralPaneModel::setLanguageIndex(int index)
{
    // Row 1, negative indexes and those past the end are ignored. With 3 languages, indexes 2 to 4
    // are accepted, and 4 picks languages_[2].
    if (index == 0)
        setLanguage({});
    else if (index >= 2 && index - 2 < static_cast<int>(languages_.size()))
        setLanguage(languages_[static_cast<std::size_t>(index - 2)].code);
}

void GeneralPaneModel::setLanguage(const QString& code)
{
    if (code == language_)
        return;
    language_ = code;
    // The interface stays as it is until the relaunch.
    deps_.language->setOverride(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    // The index property listens to languageChanged and the relaunch properties to changed, so
    // both signals are needed.
    emit languageChanged();
    emit changed();
}

bool GeneralPaneModel::relaunchVisible() const
{
    // Going back to the language set at launch hides the offer again.
    return language_ != atLaunch_;
}

QString GeneralPaneModel::relaunchCaption() const
{
    return deps_.engine->isActive() ? localized("Мова зміниться після перезапуску Tavlin. Поточний сеанс продовжиться.")
                                    : localized("Мова зміниться після перезапуску Tavlin.");
}

bool GeneralPaneModel::loginOn() const
{
    return deps_.loginItem->status() == LoginItem::Status::enabled;
}

void GeneralPaneModel::setLoginOn(bool on)
{
    deps_.loginItem->set(on);
    // The switch shows what the login item now is, also when that is not what was asked.
    emit changed();
}

bool GeneralPaneModel::loginNeedsApproval() const
{
    return deps_.loginItem->status() == LoginItem::Status::requiresApproval;
}

QString GeneralPaneModel::loginError() const
{
    return deps_.loginItem->errorText();
}

bool GeneralPaneModel::notificationWarning() const
{
    return notificationWarning(deps_.notifier->state(), deps_.preferences->notifyAutoStop(),
                               deps_.preferences->notifyLidReport());
}

QString GeneralPaneModel::notificationAction() const
{
    return notificationAction(deps_.notifier->state(), deps_.notifier->opensSystemSettings());
}

void GeneralPaneModel::relaunch()
{
    if (deps_.relaunch)
        deps_.relaunch(resumeFor(deps_.engine->session()));
}

void GeneralPaneModel::notificationActionPressed()
{
    if (deps_.notifier->state() == Notifier::State::denied)
        deps_.notifier->openSystemSettings();
    else
        deps_.notifier->request();
}

} // namespace tavlin
