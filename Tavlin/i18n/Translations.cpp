#include "Translations.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QTranslator>

#include <memory>

namespace tavlin {

namespace {

constexpr char tableContext[] = "Tavlin";

// A text is found by its key alone, whatever context asks for it: qsTr in Foo.qml asks in
// "Foo", tr in a class in the class's name, and lupdate files each text under the context that
// asked for it. So every message of the table is also indexed by its source text.
class TableTranslator final : public QTranslator {
public:
    bool loadTable(const QString& file)
    {
        QFile qm(file);
        if (!qm.open(QIODevice::ReadOnly) || !load(file))
            return false;
        index(qm.readAll());
        return true;
    }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isNull())
            text = bySource_.value(QByteArray(source));
        return text;
    }

private:
    // The messages block of the compiled table: per message, fields of a one-byte tag and a
    // 32-bit big-endian length (translations UTF-16, the rest UTF-8), closed by an end tag.
    void index(const QByteArray& data)
    {
        constexpr int magicSize = 16;
        constexpr char messagesTag = 0x69;
        enum Field : quint8 { end = 1, translation = 3, obsolete1 = 5, sourceText = 6, obsolete2 = 9 };
        QDataStream in(data);
        in.skipRawData(magicSize);
        while (!in.atEnd()) {
            quint8 tag = 0;
            quint32 length = 0;
            in >> tag >> length;
            if (in.status() != QDataStream::Ok)
                return;
            const qint64 blockEnd = in.device()->pos() + length;
            if (static_cast<char>(tag) != messagesTag) {
                in.skipRawData(static_cast<int>(length));
                continue;
            }
            QString text;
            QByteArray key;
            while (in.device()->pos() < blockEnd && in.status() == QDataStream::Ok) {
                quint8 field = 0;
                in >> field;
                if (field == end) {
                    if (!key.isEmpty() && !text.isEmpty() && !bySource_.contains(key))
                        bySource_.insert(key, text);
                    text.clear();
                    key.clear();
                    continue;
                }
                if (field == obsolete2)
                    continue;
                quint32 size = 0;
                in >> size;
                if (field == obsolete1 || size == 0xffffffff)
                    continue;
                QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
                if (in.readRawData(bytes.data(), static_cast<int>(size)) != static_cast<int>(size))
                    return;
                if (field == translation && text.isEmpty())
                    text = QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
                else if (field == sourceText)
                    key = bytes;
            }
        }
    }
    QHash<QByteArray, QString> bySource_;
};

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString& currentLanguage()
{
    static QString language = QStringLiteral("uk");
    return language;
}

} // namespace

QStringList Translations::languages()
{
    return {QStringLiteral("en"), QStringLiteral("uk")};
}

bool Translations::install(const QString& language, const QString& directory)
{
    auto loaded = std::make_unique<TableTranslator>();
    if (!loaded->loadTable(directory + QStringLiteral("/tavlin_%1.qm").arg(language)))
        return false;
    auto& translator = installed();
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    QCoreApplication::installTranslator(loaded.get());
    translator = std::move(loaded);
    currentLanguage() = language;
    return true;
}

QString Translations::current()
{
    return currentLanguage();
}

QString localized(const char* source)
{
    return QCoreApplication::translate(tableContext, source);
}

} // namespace tavlin
