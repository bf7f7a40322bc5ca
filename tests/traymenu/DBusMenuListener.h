/*
 * Runs a Python client as a child process to watch one bus object and reads what it prints. The
 * constructor returns when a ready line has come or 20 seconds have passed, so a test checks
 * ready() before it causes a signal, then polls heard().
 */
#pragma once

#include "PrivateBuses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace tavlin::testing {

// The signals a host hears, one JSON object a line, from a client started before the change.
class DBusMenuListener {
public:
    DBusMenuListener(const QProcessEnvironment& environment, const QString& name, const QString& path)
    {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("watch"),
                                                            name, path});
        ready_ = eventually([&] { return lines().contains(QJsonObject{{QStringLiteral("ready"), true}}); }, 20000);
    }
    ~DBusMenuListener()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool ready() const { return ready_; }

    QList<QJsonObject> heard()
    {
        QList<QJsonObject> out;
        for (const QJsonObject& line : lines()) {
            if (line.contains(QStringLiteral("signal")))
                out << line;
        }
        return out;
    }

private:
    QList<QJsonObject> lines()
    {
        // Output gathers here and is parsed afresh on each call, so heard() returns the whole
        // history, not just what is new. A line still half written parses to an empty object,
        // which heard() drops, and comes out whole on a later call.
        output_ += process_.readAllStandardOutput();
        QList<QJsonObject> out;
        for (const QByteArray& line : output_.split('\n')) {
            if (line.trimmed() == "ready")
                out << QJsonObject{{QStringLiteral("ready"), true}};
            else if (!line.trimmed().isEmpty())
                out << QJsonDocument::fromJson(line).object();
        }
        return out;
    }

    QProcess process_;
    QByteArray output_;
    bool ready_ = false;
};

} // namespace tavlin::testing
