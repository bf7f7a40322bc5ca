#pragma once

#include <QString>
#include <QStringList>

namespace tavlin {

// The values fixed at build time, in one place that tests can replace.
struct BuildInfo {
    QString version;          // empty: a development build
    QString buildNumber;
    QStringList localizations;
    QString feedURL;          // the update feed; empty disables update checks
    QString feedKey;          // its Ed25519 public key, base64 of the 32 raw bytes
    QString clientID;         // the application identifier

    static const BuildInfo& current();
};

// Where this copy runs from: an installation is <prefix>/bin/tavlin beside <prefix>/share/tavlin.
struct Installation {
    QString executable;   // the running executable
    QString prefix;       // empty when not installed
    bool installed() const { return !prefix.isEmpty(); }
    QString unitsDirectory() const { return prefix + QStringLiteral("/lib/systemd/system"); }

    static Installation of(const QString& executable);
    static const Installation& current();
};

} // namespace tavlin
