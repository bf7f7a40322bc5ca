#pragma once

#include "PickerItem.h"

#include "Preferences.h"
#include "SessionController.h"
#include "desktop/InterfaceLanguage.h"
#include "desktop/LoginItem.h"
#include "desktop/Notifier.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

namespace tavlin {

// The General pane: the interface language with its relaunch, the login item, and the warning
// that notifications are off while some are asked for. The plain switches bind to Preferences.
class GeneralPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList languageItems READ languageItems CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY languageChanged)
    Q_PROPERTY(bool relaunchVisible READ relaunchVisible NOTIFY changed)
    Q_PROPERTY(QString relaunchCaption READ relaunchCaption NOTIFY changed)
    Q_PROPERTY(bool loginOn READ loginOn WRITE setLoginOn NOTIFY changed)
    Q_PROPERTY(bool loginNeedsApproval READ loginNeedsApproval NOTIFY changed)
    Q_PROPERTY(QString loginError READ loginError NOTIFY changed)
    Q_PROPERTY(bool notificationWarning READ notificationWarning NOTIFY changed)
    Q_PROPERTY(QString notificationAction READ notificationAction NOTIFY changed)

public:
    struct Language {
        QString code;
        QString name;
        friend bool operator==(const Language&, const Language&) = default;
    };

    struct Dependencies {
        Preferences* preferences = nullptr;
        LoginItem* loginItem = nullptr;
        Notifier* notifier = nullptr;
        SessionController* engine = nullptr;
        InterfaceLanguage* language = nullptr;
        // Starts this program again in the chosen language, carrying the session over.
        std::function<void(InterfaceLanguage::SessionToResume)> relaunch;
    };

    explicit GeneralPaneModel(Dependencies dependencies, QObject* parent = nullptr);

    // Each code named in its own language, capitalised by that language's rules, in the
    // collation order of `collationLocale`.
    static std::vector<Language> languages(const QStringList& codes, const QString& collationLocale);
    // What a relaunch carries over: nothing, a session without end, or its end.
    static InterfaceLanguage::SessionToResume resumeFor(const std::optional<Session>& session);
    static bool notificationWarning(Notifier::State state, bool autoStop, bool lidReport);
    // Empty: no button (the desktop has no notification settings to open).
    static QString notificationAction(Notifier::State state, bool opensSettings);

    QVariantList languageItems() const;
    const QString& language() const { return language_; }
    int languageIndex() const;
    void setLanguageIndex(int index);
    void setLanguage(const QString& code);
    bool relaunchVisible() const;
    QString relaunchCaption() const;
    bool loginOn() const;
    void setLoginOn(bool on);
    bool loginNeedsApproval() const;
    QString loginError() const;
    bool notificationWarning() const;
    QString notificationAction() const;

    Q_INVOKABLE void relaunch();
    Q_INVOKABLE void notificationActionPressed();

signals:
    void changed();
    void languageChanged();

private:
    Dependencies deps_;
    std::vector<Language> languages_;
    QString language_;
    QString atLaunch_;
};

} // namespace tavlin
