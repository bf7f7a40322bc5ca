/*
 * Turns the command line into an exit code along one of four paths: a parse error is printed to
 * stderr, the diagnose verb writes its report, another verb goes through runCommand(), and no verb
 * at all starts the desktop application. A QCoreApplication is created inside the branches and not
 * at the top of main(), because Qt allows only one application object at a time and the version
 * verb needs none.
 */
#include "AppDelegate.h"
#include "Application.h"
#include "ApplicationBus.h"
#include "Diagnostics.h"
#include "Shared.h"

#include "Translations.h"
#include "cli/CommandClient.h"
#include "cli/CommandLine.h"
#include "ipc/SystemPower.h"
#include "power/PowerSource.h"
#include "support/BuildInfo.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <iostream>

namespace {

// The verbs for scripts and terminals: no window, nothing of the desktop but the session bus.
int runCommand(const tavlin::CommandLine& line, int argc, char** argv)
{
    using namespace tavlin;
    const BuildInfo& info = BuildInfo::current();
    // Answered before an application object or a bus connection exists. Version 1.2 with build 34
    // prints "tavlin 1.2 (build 34)"; an empty build number drops the brackets.
    if (line.verb == CommandLine::Verb::version) {
        std::cout << "tavlin " << (info.version.isEmpty() ? std::string("development") : info.version.toStdString());
        if (!info.buildNumber.isEmpty())
            std::cout << " (build " << info.buildNumber.toStdString() << ")";
        std::cout << '\n';
        return 0;
    }
    QCoreApplication app(argc, argv);
    if (line.verb != CommandLine::Verb::help)
        Translations::install(AppDelegate::launchLanguage());
    CommandClient client({QDBusConnection::sessionBus(), info.clientID,
                          ApplicationBus::objectPath(info.clientID) + QStringLiteral("/Session"),
                          QCoreApplication::applicationFilePath()},
                         std::cout, std::cerr);
    return client.run(line);
}

} // namespace

int main(int argc, char** argv)
{
    using tavlin::CommandLine;
    // Skips argv[0], so that the parser sees the arguments alone.
    const CommandLine line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "tavlin: " << line.error << '\n' << CommandLine::usage("tavlin") << "Try 'tavlin --help' for more.\n";
        return tavlin::ExitStatus::error;
    }
    // The report runs before anything of the desktop exists: no display is needed.
    if (line.verb == CommandLine::Verb::diagnose) {
        QCoreApplication app(argc, argv);
        return tavlin::Diagnostics::diagnoseThisMachine(tavlin::BuildInfo::current().version, std::cout);
    }
    if (line.verb != CommandLine::Verb::none)
        return runCommand(line, argc, argv);
    return tavlin::Application::run(argc, argv);
}
