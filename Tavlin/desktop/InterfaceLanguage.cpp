/*
 * Keeps a language override in the settings and restarts the program so that a new one applies.
 * The running session travels as command-line arguments: relaunchArguments writes them, a detached
 * shell passes them on, and sessionToResume reads them in the new process, so the two must agree
 * on the format.
 */
#include "desktop/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace tavlin {

namespace {

const QString languagesKey = QStringLiteral("AppleLanguages");

} // namespace

InterfaceLanguage::InterfaceLanguage(QSettings& settings, QStringList codes)
    : settings_(settings), codes_(codes.isEmpty() ? QStringList{QStringLiteral("en"), QStringLiteral("uk")} : std::move(codes))
{
}

// The order of `preferred` decides, not that of `codes`. Each entry is tried whole, then by its
// base: with codes en and uk, "uk_UA" fails whole and matches as "uk".
std::optional<QString> InterfaceLanguage::match(const QStringList& preferred, const QStringList& codes)
{
    for (const QString& language : preferred) {
        if (codes.contains(language))
            return language;
        // "uk_UA", "en-GB": the language without its region.
        const QString base = language.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
        if (codes.contains(base))
            return base;
    }
    return std::nullopt;
}

std::optional<QString> InterfaceLanguage::override() const
{
    const QStringList stored = settings_.value(languagesKey).toStringList();
    if (stored.isEmpty())
        return std::nullopt;
    // A stored language that matches no code counts as no override.
    return match(stored, codes_);
}

void InterfaceLanguage::setOverride(const std::optional<QString>& code)
{
    if (code)
        settings_.setValue(languagesKey, QStringList{*code});
    else
        settings_.remove(languagesKey);
    // Written out at once, because the relaunched process reads the settings anew.
    settings_.sync();
}

std::optional<QString> InterfaceLanguage::overrideAtLaunch()
{
    // The outer optional records that the reading was done, the inner one its result, so "no
    // override" is remembered too. Call this before the first setOverride, or the new value is
    // taken for the launch one.
    if (!atLaunch_)
        atLaunch_ = override();
    return *atLaunch_;
}

InterfaceLanguage::SessionToResume InterfaceLanguage::sessionToResume(const QStringList& arguments)
{
    const auto at = arguments.indexOf(QStringLiteral("--resume-session"));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    // Decimal digits with optional sign, fraction and exponent, and nothing around them.
    static const QRegularExpression strict(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString text = arguments.at(at + 1);
    if (!strict.match(text).hasMatch())
        return std::nullopt;
    const double seconds = std::strtod(text.toLatin1().constData(), nullptr);
    if (seconds > 0 && std::isfinite(seconds))
        return std::optional<Date>(seconds);
    // Zero, negative or overflowing numbers give a present but empty date, a session without end:
    // "0" and "1e999" both end here, while "abc" gives no session at all.
    return std::optional<Date>();
}

QStringList InterfaceLanguage::relaunchArguments(const SessionToResume& session)
{
    QStringList arguments{QStringLiteral("--language-relaunch")};
    if (session) {
        arguments << QStringLiteral("--resume-session");
        // Fractions of a second are dropped: 1000.9 is passed as "1000".
        if (*session)
            arguments << QString::number(static_cast<long long>(std::trunc(**session)));
        else
            arguments << QStringLiteral("0");
    }
    return arguments;
}

QString InterfaceLanguage::relaunchScript()
{
    // Polls up to 600 times, 0.1 s apart, so about a minute. If the old process still runs then,
    // nothing is started.
    return QStringLiteral(
        "app=$1; pid=$2; shift 2; for i in $(seq 1 600); do kill -0 \"$pid\" 2>/dev/null || break; "
        "sleep 0.1; done; kill -0 \"$pid\" 2>/dev/null || exec \"$app\" \"$@\"");
}

bool InterfaceLanguage::relaunch(const QString& executable, const SessionToResume& session,
                                 const std::function<void()>& quit, const QString& shell)
{
    // After -c and the script, "relaunch" becomes $0, the executable $1 and the process id $2; the
    // rest goes to the new process.
    QStringList arguments{QStringLiteral("-c"), relaunchScript(), QStringLiteral("relaunch"), executable,
                          QString::number(QCoreApplication::applicationPid())};
    arguments << relaunchArguments(session);
    // Detached: the shell outlives this process and starts the new one.
    if (!QProcess::startDetached(shell, arguments))
        return false;
    if (quit)
        quit();
    return true;
}

} // namespace tavlin
