#include "registration/AdminScript.h"

#include "Translations.h"

#include "support/Await.h"

#include <QProcess>

#include <memory>

namespace tavlin {

namespace {

// pkexec's status and line when the user dismissed the authentication dialog. The helper
// never exits 126 itself, and the line tells pkexec's own 126 from any other program's.
constexpr int dismissed = 126;
const QString dismissedLine = QStringLiteral("Error executing command as another user: Request dismissed");

} // namespace

QString adminVerb(AdminAction action)
{
    switch (action) {
    case AdminAction::enableService:
        return QStringLiteral("enable-service");
    case AdminAction::disableService:
        return QStringLiteral("disable-service");
    case AdminAction::restoreSleep:
        return QStringLiteral("restore-sleep");
    case AdminAction::removeLegacyService:
        return QStringLiteral("remove-legacy-service");
    }
    return {};
}

AdminScript::AdminScript(QString pkexec, QString helper) : pkexec_(std::move(pkexec)), helper_(std::move(helper)) {}

QStringList AdminScript::arguments(AdminAction action) const
{
    return {helper_, adminVerb(action)};
}

std::optional<ServiceFailure> AdminScript::outcome(int status, const QString& errorText)
{
    if (status == 0)
        return std::nullopt;
    if (status == dismissed && errorText.contains(dismissedLine))
        return ServiceFailure::cancelled();
    const QString text = errorText.trimmed();
    return ServiceFailure::failed(text.isEmpty() ? localized("macOS не дозволила цю дію.") : text);
}

QCoro::Task<std::optional<ServiceFailure>> AdminScript::run(AdminAction action)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(pkexec_);
    process->setArguments(arguments(action));
    process->setStandardOutputFile(QProcess::nullDevice());
    // Ends once: with the exit, or with the failure to start. The prompt may stay open for a
    // long time, so there is no time-out.
    auto done = std::make_shared<Once<bool>>();
    QObject::connect(process.get(), &QProcess::finished, process.get(), [done] { done->finish(true); });
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done->finish(false);
    });
    process->start(QIODevice::ReadOnly);
    Once<bool>::Awaiter ending{done};
    const bool ran = co_await ending;
    if (!ran)
        co_return ServiceFailure::failed(process->errorString());
    const QString errorText = QString::fromUtf8(process->readAllStandardError());
    if (process->exitStatus() != QProcess::NormalExit)
        co_return outcome(-1, errorText);
    co_return outcome(process->exitCode(), errorText);
}

} // namespace tavlin
