#pragma once

#include "registration/ServiceFailure.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace tavlin {

// Runs a shell command with administrator rights behind the desktop's password prompt.
class AdminRunner {
public:
    virtual ~AdminRunner() = default;
    // Nothing on success; `cancelled` when the prompt was dismissed; `failed` otherwise.
    virtual QCoro::Task<std::optional<ServiceFailure>> run(QString command) = 0;
};

// The Linux runner: pkexec /bin/sh -c <command>. The command travels as one argument and no
// second parser sees it, so it needs no escaping.
class AdminScript final : public AdminRunner {
public:
    explicit AdminScript(QString pkexec = QStringLiteral("/usr/bin/pkexec"),
                         QString shell = QStringLiteral("/bin/sh"));

    QCoro::Task<std::optional<ServiceFailure>> run(QString command) override;

    // The argument list pkexec is started with.
    QStringList arguments(const QString& command) const;
    // Maps a finished run to its outcome.
    static std::optional<ServiceFailure> outcome(int status, const QString& errorText);

private:
    QString pkexec_;
    QString shell_;
};

} // namespace tavlin
