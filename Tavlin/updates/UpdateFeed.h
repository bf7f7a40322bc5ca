#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavlin {

// The update feed: a small text document signed with Ed25519.
//   signature: <base64 of the 64-byte signature of everything after this line>
//   version: 2.1.0
//   page: https://example.org/releases/2.1.0
// Nothing in it is believed before the signature checks out with the build's public key.
struct UpdateFeed {
    QString version;
    QUrl page;

    // Absent when the signature fails, the key is not a key, or the body does not parse.
    static std::optional<UpdateFeed> verify(const QByteArray& document, const QByteArray& publicKeyBase64);
    // Negative, zero or positive as `a` is older than, equal to, or newer than `b`; absent when
    // either is not a dotted list of numbers.
    static std::optional<int> compareVersions(const QString& a, const QString& b);
    // The base address with its "lang" item replaced by `language`; empty when it does not parse.
    static QString feedURL(const QString& base, const QString& language);
};

} // namespace tavlin
