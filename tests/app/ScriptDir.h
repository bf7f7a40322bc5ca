/*
 * Gives a test a temporary directory of executable scripts and small data files through which
 * scripts and test exchange values. The directory goes away with the object, so the object must
 * outlive the processes that use its paths.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tavlin::testing {

// A directory of stand-in tools written as small shell scripts.
class ScriptDir {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }

    QString script(const QString& name, const QString& body) const
    {
        const QString file = path(name);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        // Closed before it is made executable: Linux refuses to run a file that is still open for
        // writing.
        out.close();
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
        return file;
    }
    void write(const QString& name, const QByteArray& text) const
    {
        QFile out(path(name));
        out.open(QIODevice::WriteOnly);
        out.write(text);
    }
    // Creates an empty file anywhere.
    static void write(const QString& file)
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
    }
    QByteArray read(const QString& name) const
    {
        QFile in(path(name));
        // A file that is missing reads as empty, just like one with no content.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

} // namespace tavlin::testing
