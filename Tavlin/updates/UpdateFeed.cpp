/*
 * Verifies and reads the signed feed, compares versions and builds the address to fetch. verify()
 * cuts the document at its first newline, checks the signature over the bytes after it, and only
 * then reads the fields. compareVersions() also serves it as the test of a well-formed version. No
 * state is kept, and failure shows as an absent or empty result.
 */
#include "updates/UpdateFeed.h"

#include <QStringList>

#include <openssl/evp.h>

#include <memory>

namespace tavlin {

namespace {

bool signatureHolds(const QByteArray& body, const QByteArray& signature, const QByteArray& key)
{
    // A key or signature that failed to decode from base64 arrives empty and ends here.
    if (key.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    static_cast<size_t>(key.size())),
        EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL takes such a message only
    // in one call, as below.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a match. Zero and negative results are both failures, so the value must not be
    // used as a plain truth value.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(body.constData()),
                            static_cast<size_t>(body.size()))
        == 1;
}

} // namespace

std::optional<UpdateFeed> UpdateFeed::verify(const QByteArray& document, const QByteArray& publicKeyBase64)
{
    const auto newline = document.indexOf('\n');
    if (newline < 0 || !document.startsWith("signature: "))
        return std::nullopt;
    // The prefix "signature: " is 11 bytes long, so this takes the rest of the first line;
    // trimming also drops a carriage return.
    const QByteArray signature = QByteArray::fromBase64(document.mid(11, newline - 11).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray key = QByteArray::fromBase64(publicKeyBase64, QByteArray::AbortOnBase64DecodingErrors);
    // The body stays byte for byte as it came. Changing its line ends or spaces would break the
    // signature.
    const QByteArray body = document.mid(newline + 1);
    if (!signatureHolds(body, signature, key))
        return std::nullopt;

    UpdateFeed feed;
    for (const QByteArray& line : body.split('\n')) {
        const auto colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 2)).trimmed();
        if (name == "version")
            feed.version = value;
        else if (name == "page")
            feed.page = QUrl(value, QUrl::StrictMode);
    }
    // Only a web page over HTTPS is ever opened from a feed: a signed feed does not vouch for
    // what a plain page shows on the way.
    if (!compareVersions(feed.version, feed.version) || !feed.page.isValid()
        || feed.page.scheme() != QLatin1String("https") || feed.page.host().isEmpty())
        return std::nullopt;
    return feed;
}

std::optional<int> UpdateFeed::compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const auto count = std::max(left.size(), right.size());
    // The first difference decides, but the loop goes on so that a bad later part still makes the
    // result absent: "1.x" against "2" gives none.
    std::optional<int> result = 0;
    for (qsizetype i = 0; i < count; ++i) {
        bool okLeft = true;
        bool okRight = true;
        // A missing part counts as 0, so "2.1" equals "2.1.0". Parts compare as numbers: "2.10" is
        // newer than "2.9". An empty string has one empty part, which is no number.
        const auto l = i < left.size() ? left[i].toULongLong(&okLeft) : 0;
        const auto r = i < right.size() ? right[i].toULongLong(&okRight) : 0;
        if (!okLeft || !okRight)
            return std::nullopt;
        if (*result == 0 && l != r)
            result = l < r ? -1 : 1;
    }
    return result;
}

QString UpdateFeed::feedURL(const QString& base, const QString& language)
{
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    // Worked on the encoded query, item by item, so that every escape of the address stays
    // as it was written.
    QStringList items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split(u'&', Qt::SkipEmptyParts)) {
        const QString name = item.section(u'=', 0, 0);
        // The name is decoded only for this comparison, so "l%61ng=de" is dropped too. With "fr",
        // the query "a=1&lang=de" becomes "a=1&lang=fr".
        if (QUrl::fromPercentEncoding(name.toUtf8()) != QLatin1String("lang"))
            items.append(item);
    }
    items.append(QStringLiteral("lang=") + QString::fromLatin1(QUrl::toPercentEncoding(language)));
    url.setQuery(items.join(u'&'), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace tavlin
