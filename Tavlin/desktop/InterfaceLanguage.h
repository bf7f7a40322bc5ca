#pragma once

#include "core/Date.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavlin {

// The interface language of this application alone, and the relaunch that makes a change take
// effect, optionally carrying the running session over into the new process.
class InterfaceLanguage {
public:
    // None; a session without end (a present empty date); a session ending at a date.
    using SessionToResume = std::optional<std::optional<Date>>;

    InterfaceLanguage(QSettings& settings, QStringList codes);

    const QStringList& codes() const { return codes_; }
    std::optional<QString> override() const;
    void setOverride(const std::optional<QString>& code);
    // The override as it was when first asked for: the language this process runs in.
    std::optional<QString> overrideAtLaunch();

    // The best of `codes` for a list of preferred languages, or none.
    static std::optional<QString> match(const QStringList& preferred, const QStringList& codes);

    static SessionToResume sessionToResume(const QStringList& arguments);
    static QStringList relaunchArguments(const SessionToResume& session);
    static QString relaunchScript();

    // Starts a shell that waits for this process to end, then starts `executable` again; then
    // calls `quit`. If the shell cannot start, nothing else happens.
    static bool relaunch(const QString& executable, const SessionToResume& session,
                         const std::function<void()>& quit, const QString& shell = QStringLiteral("/bin/sh"));

private:
    QSettings& settings_;
    QStringList codes_;
    std::optional<std::optional<QString>> atLaunch_;
};

} // namespace tavlin
