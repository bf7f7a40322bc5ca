#include "Application.h"
#include "Diagnostics.h"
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
            return tavlin::Diagnostics::diagnoseThisMachine(tavlin::BuildInfo::current().version, std::cout);
        }
    }
    return tavlin::Application::run(argc, argv);
}
