#pragma once

#include "registration/ServiceFailure.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace tavlin {

// What may be done with administrator rights: each one fixed verb of the root helper, which
// takes nothing else from us.
enum class AdminAction { enableService, disableService, restoreSleep, removeLegacyService };

// The helper's verb for an action.
QString adminVerb(AdminAction action);

// Runs an administrator action behind the desktop's password prompt.
class AdminRunner {
public:
    virtual ~AdminRunner() = default;
    // Nothing on success; `cancelled` when the prompt was dismissed; `failed` otherwise.
    virtual QCoro::Task<std::optional<ServiceFailure>> run(AdminAction action) = 0;
};

// The Linux runner: pkexec <helper> <verb>, under Tavlin's own polkit action for that verb, so
// that the prompt says what is being allowed.
class AdminScript final : public AdminRunner {
public:
    AdminScript(QString pkexec, QString helper);

    QCoro::Task<std::optional<ServiceFailure>> run(AdminAction action) override;

    // The argument list pkexec is started with.
    QStringList arguments(AdminAction action) const;
    // Maps a finished run to its outcome.
    static std::optional<ServiceFailure> outcome(int status, const QString& errorText);

private:
    QString pkexec_;
    QString helper_;
};

} // namespace tavlin
