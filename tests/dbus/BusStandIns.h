/*
 * Puts python3-dbusmock processes on the private system bus in the place of systemd's manager and
 * logind. Each start function launches a process, then shapes it with a call over the bus, and
 * returns false if either step fails. Afterwards a test steers the manager through a file and
 * logind through setLid. The start functions must come first, since managerCalls and setLid talk
 * to the services they set up.
 */
#pragma once

#include "PrivateBuses.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <functional>

namespace tavlin::testing {

// Stand-ins on the private system bus, made with python3-dbusmock.
namespace standIn {

inline const QString python = QStringLiteral("/usr/bin/python3");

// Calls the control interface that dbusmock offers beside the mocked one. The call blocks, and a
// failure comes back as an error message, so callers must check the reply's type.
inline QDBusMessage mock(QDBusConnection bus, const QString& service, const QString& path, const QString& method,
                         const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return bus.call(call);
}

// systemd's manager: GetUnitFileState answers the text in `stateFile`, or that there is no
// such unit file when it is missing; while `stateFile`.hold exists it does not answer.
inline bool startSystemdManager(PrivateBuses& buses, const QString& stateFile)
{
    if (!buses.startService({python, "-m", "dbusmock", "--system", "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                             "org.freedesktop.systemd1.Manager"},
                            "org.freedesktop.systemd1", true))
        return false;
    // This Python runs inside the mock at each GetUnitFileState call, and what it leaves in ret is
    // the answer. The file is read afresh each time, so a test changes the answer by rewriting it.
    // The path is pasted into a quoted literal and must not contain a single quote or a backslash.
    // While the hold file exists the sleep loop occupies the mock's only thread, so other calls to
    // it wait too.
    const QString code = QStringLiteral(
        "import os, time\n"
        "f = '%1'\n"
        "while os.path.exists(f + '.hold'):\n"
        "    time.sleep(0.01)\n"
        "if not os.path.exists(f):\n"
        "    raise dbus.exceptions.DBusException('No such file or directory', name='org.freedesktop.DBus.Error.FileNotFound')\n"
        "ret = open(f).read().strip()\n").arg(stateFile);
    // The empty interface name means the main one given on the command line. The two "s" are the
    // signatures of the argument and of the result.
    const QDBusMessage reply = mock(buses.system(QStringLiteral("manager")), "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                    "AddMethod", {QString(), QStringLiteral("GetUnitFileState"), QStringLiteral("s"), QStringLiteral("s"), code});
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Counts the GetUnitFileState calls that the mock has logged. A failed query gives -1, so it
// cannot be mistaken for no calls.
inline int managerCalls(PrivateBuses& buses)
{
    const QDBusMessage reply = mock(buses.system(QStringLiteral("manager")), "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                    "GetMethodCalls", {QStringLiteral("GetUnitFileState")});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return -1;
    // Qt hands over an array of structures still packed, so it has to be walked by hand.
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    int calls = 0;
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        list.beginStructure();
        // Both fields are read although only the count is wanted, because the cursor must pass
        // them before the structure can be closed.
        list >> time >> arguments;
        list.endStructure();
        ++calls;
    }
    list.endArray();
    return calls;
}

// logind with a lid switch: LidClosed as given; setLid changes it and signals the change.
inline bool startLogind(PrivateBuses& buses, bool closed)
{
    if (!buses.startService({python, "-m", "dbusmock", "--template", "logind"}, "org.freedesktop.login1", true))
        return false;
    // The value is wrapped in QDBusVariant because AddProperty takes a variant; a bare bool would
    // go out with another signature.
    const QDBusMessage reply = mock(buses.system(QStringLiteral("logind")), "org.freedesktop.login1", "/org/freedesktop/login1",
                                    "AddProperty",
                                    {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("LidClosed"),
                                     QVariant::fromValue(QDBusVariant(closed))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Uses the standard Properties interface, as any bus client would. The property must exist
// already, which startLogind sees to.
inline bool setLid(PrivateBuses& buses, bool closed)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.DBus.Properties", "Set");
    call.setArguments({QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("LidClosed"),
                       QVariant::fromValue(QDBusVariant(closed))});
    return buses.system(QStringLiteral("logind")).call(call).type() == QDBusMessage::ReplyMessage;
}

} // namespace standIn

} // namespace tavlin::testing
