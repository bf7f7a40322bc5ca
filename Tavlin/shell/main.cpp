#include "Application.h"
#include "Diagnostics.h"
#include "Shared.h"

#include "ipc/SystemPower.h"
#include "power/PowerSource.h"
#include "support/BuildInfo.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    // The report runs before anything of the desktop exists: no display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--diagnose") == 0) {
            QCoreApplication app(argc, argv);
            tavlin::PowerSource source;
            return tavlin::Diagnostics::diagnose(tavlin::BuildInfo::current().version,
                                                 tavlin::Shared::serviceManager(), source, tavlin::SystemPower(),
                                                 std::cout);
        }
    }
    return tavlin::Application::run(argc, argv);
}
