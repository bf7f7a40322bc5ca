/*
 * Runs a shell command through pkexec and reports its end as an optional failure, where an empty
 * optional means success. run() builds the command line with arguments(), suspends its coroutine
 * until the process ends, and lets outcome() turn exit status and error text into the result.
 */
#include "AdminScript.h"

#include "Translations.h"

#include <qcoro/qcoroprocess.h>

#include <QProcess>

#include <memory>

namespace tavlin {

namespace {

// pkexec's status when the user dismissed the authentication dialog.
constexpr int dismissed = 126;

} // namespace

AdminScript::AdminScript(QString pkexec, QString shell) : pkexec_(std::move(pkexec)), shell_(std::move(shell)) {}

// The command travels as one argument after -c, so its spaces and quotes are read by that shell
// alone.
QStringList AdminScript::arguments(const QString& command) const
{
    return {shell_, QStringLiteral("-c"), command};
}

std::optional<ServiceFailure> AdminScript::outcome(int status, const QString& errorText)
{
    if (status == 0)
        return std::nullopt;
    if (status == dismissed)
        return ServiceFailure::cancelled();
    const QString text = errorText.trimmed();
    return ServiceFailure::failed(text.isEmpty() ? tr("macOS не дозволила цю дію.") : text);
}

QCoro::Task<std::optional<ServiceFailure>> AdminScript::run(QString command)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(pkexec_);
    process->setArguments(arguments(command));
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    auto coro = qCoro(*process);
    const bool started = co_await coro.start(QIODevice::ReadOnly);
    if (!started) {
        const QString error = process->errorString();
        co_return ServiceFailure::failed(error);
    }
    // The prompt may stay open for a long time: no time-out.
    co_await coro.waitForFinished(-1);
    const QString errorText = QString::fromUtf8(process->readAllStandardError());
    // A crash leaves no usable exit code. The -1 matches neither 0 nor 126, so outcome() reports a
    // failure.
    if (process->exitStatus() != QProcess::NormalExit)
        co_return outcome(-1, errorText);
    co_return outcome(process->exitCode(), errorText);
}

} // namespace tavlin
