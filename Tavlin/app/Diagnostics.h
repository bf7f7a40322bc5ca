#pragma once

#include "power/PowerReader.h"
#include "registration/ServiceControl.h"

#include "ipc/SystemPower.h"

#include <QString>

#include <ostream>

namespace tavlin {

// The --diagnose print-out: six lines, and exit status 1 when the sleep switch cannot be read.
struct Diagnostics {
    static int diagnose(const QString& version, ServiceControl& service, PowerReader& source,
                        const SystemPower& power, std::ostream& out);
    // The report of this machine: the shared registration, the lid from logind where it runs,
    // and the system's own files.
    static int diagnoseThisMachine(const QString& version, std::ostream& out);
};

} // namespace tavlin
