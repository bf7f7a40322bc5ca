#pragma once

#include "cli/CommandLine.h"

#include <QDBusConnection>
#include <QString>

#include <ostream>

namespace tavlin {

// The client side of the command line: each verb is one call to the running instance's
// session object, started first when no instance runs.
class CommandClient {
public:
    struct Instance {
        QDBusConnection bus;
        QString clientID;    // the instance's bus name
        QString objectPath;  // its session object
        QString executable;  // what starts an instance that is not running
    };

    CommandClient(Instance instance, std::ostream& out, std::ostream& err);

    // Runs the verb; the exit status of the command line.
    int run(const CommandLine& line);

private:
    bool reachInstance();
    // One call: the status and the text of the reply; absent when the instance did not answer.
    std::optional<std::pair<int, QString>> call(const QString& method, const QVariantList& arguments = {});
    void printText(const QString& text, std::ostream& stream);
    // An open pidfd of the process `pid`, or -1 with the reason told.
    int watch(int pid);
    // --while and --pid: holds a session until the command (started once the hold is granted)
    // or the process behind `pidfd` ends.
    int holdWhileRunning(const CommandLine& line, int pidfd);

    Instance instance_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace tavlin
