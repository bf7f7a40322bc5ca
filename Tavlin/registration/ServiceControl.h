#pragma once

#include "registration/ServiceFailure.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavlin {

// The registration of the power daemon as the engine sees it.
class ServiceControl {
public:
    enum class State { enabled, requiresApproval, notRegistered, unavailable };

    virtual ~ServiceControl() = default;
    // Starts reading the registration again and returns at once: the state follows when the
    // answer is in.
    virtual void refresh() = 0;
    // Reads the registration again and resumes once the state is current.
    virtual QCoro::Task<> reload()
    {
        refresh();
        co_return;
    }
    virtual State state() const = 0;
    virtual bool legacyInstalled() const = 0;
    // Registers the daemon; asks for administrator rights, so it takes a while.
    virtual QCoro::Task<std::optional<ServiceFailure>> enable() = 0;
    // Where the user approves or enables the service.
    virtual void openApprovalSettings() = 0;
};

const char* caseName(ServiceControl::State state);

} // namespace tavlin
