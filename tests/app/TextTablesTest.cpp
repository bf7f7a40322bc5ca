// The texts a user reads, in both languages: every message of the tables and every text the
// code asks for (found by lupdate, so texts added later are checked too), through the same
// lookup the application uses.

#include "Translations.h"
#include "desktop/PowerAssertion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace tavlin;

namespace {

// One entry of a table. A vanished entry is one that lupdate found no use for in the sources but
// kept with its translation.
struct Message {
    QString context;
    QString source;
    QString translation;
    bool vanished = false;
};

// Reads a .ts file in one pass, keeping the last context name seen for the messages that follow
// it. A file that can't be opened gives an empty list without a failure, so callers that need
// entries have to check for that.
std::vector<Message> readTable(const QString& file)
{
    std::vector<Message> messages;
    QFile ts(file);
    if (!ts.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&ts);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = Message{context, {}, {}, false};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The type is read before the text, because readElementText moves the reader on to the
            // closing tag, where the attributes are gone.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            message.vanished = type == QLatin1String("vanished") || type == QLatin1String("obsolete");
            message.translation = xml.readElementText();
            // The entry is stored when its translation is reached, so the source has to come first
            // in the file, and a message without a translation element is left out.
            messages.push_back(message);
        }
    }
    // An error also ends the loop, so without this check a broken file would look like a short
    // table. A nested element inside a text, such as the forms of a plural, counts as an error
    // too.
    EXPECT_FALSE(xml.hasError()) << file.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// The table in the source tree, not a compiled one: "uk" gives tavlin_uk.ts.
QString table(const QString& language)
{
    return QStringLiteral(TAVLIN_SOURCE_DIR "/Tavlin/i18n/tavlin_%1.ts").arg(language);
}

// Runs lupdate with the build's options over `inputs` into `ts`; its output when it fails.
std::optional<QString> lupdate(const QStringList& inputs, const QString& ts)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The options arrive as one string parted by "|". Empty parts are skipped, since an empty
    // argument would reach lupdate as an input of its own.
    const QStringList options = QStringLiteral(TAVLIN_LUPDATE_OPTIONS).split(u'|', Qt::SkipEmptyParts);
    process.start(QStringLiteral(TAVLIN_LUPDATE), options + QStringList{QStringLiteral("-extensions"), QStringLiteral("cpp,h,qml")}
                                                      + inputs + QStringList{QStringLiteral("-ts"), ts});
    // A program that can't be started fails here as well, and its output may then be empty.
    // Callers therefore test whether there is a value, not whether there is text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAll());
    return std::nullopt;
}

// Compiles a .ts table into the .qm form that can be installed. A minute without finishing counts
// as failure, as in lupdate().
bool lrelease(const QString& ts, const QString& qm)
{
    QProcess process;
    process.start(QStringLiteral(TAVLIN_LRELEASE), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The result is a set, so a translation may reorder or repeat its placeholders: "%1 of %2" and
// "%2: %1, %1" are equal. One digit is taken, so "%12" counts as "%1".
QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    static const QRegularExpression pattern(QStringLiteral("%\\d"));
    for (auto match = pattern.globalMatch(text); match.hasNext();)
        found.insert(match.next().captured());
    return found;
}

} // namespace

TEST(TextTables, NothingShownNamesTheThingsOfAnotherSystem)
{
    // Words of another system's desktop, in both languages.
    struct Word {
        const char* name;
        QRegularExpression pattern;
    };
    // The word boundaries keep "Mac" from matching inside "MacBook", which has its own row, so a
    // failure names the right word. Names that are also ordinary words, like Dock, stay
    // case-sensitive.
    const Word words[] = {
        {"Mac", QRegularExpression(QStringLiteral("\\bMac\\b"))},
        {"MacBook", QRegularExpression(QStringLiteral("MacBook"))},
        {"macOS", QRegularExpression(QStringLiteral("mac ?OS"), QRegularExpression::CaseInsensitiveOption)},
        {"pmset", QRegularExpression(QStringLiteral("pmset"))},
        {"Finder", QRegularExpression(QStringLiteral("\\bFinder\\b"))},
        {"Dock", QRegularExpression(QStringLiteral("\\bDock\\b"))},
        {"Touch ID", QRegularExpression(QStringLiteral("Touch ?ID"), QRegularExpression::CaseInsensitiveOption)},
        {"Applications folder", QRegularExpression(QStringLiteral("Applications folder|«Програми»"),
                                                   QRegularExpression::CaseInsensitiveOption)},
        {"System Settings", QRegularExpression(QStringLiteral("System Settings|системних параметрах|Автозапуск і розширення"),
                                               QRegularExpression::CaseInsensitiveOption)},
        {"menu bar", QRegularExpression(QStringLiteral("menu bar|рядк[уа] меню"), QRegularExpression::CaseInsensitiveOption)},
        {"/Library", QRegularExpression(QStringLiteral("/Library"))},
    };

    // Every message of both tables, and every text the code asks for in the context it asks in.
    std::vector<Message> texts = readTable(table(QStringLiteral("en")));
    // Both tables go into one list and every entry is later looked up in every language, so a key
    // that is in one table alone is still tried in the other.
    const std::vector<Message> uk = readTable(table(QStringLiteral("uk")));
    texts.insert(texts.end(), uk.begin(), uk.end());
    ASSERT_GT(texts.size(), 0u);
    QTemporaryDir dir;
    // A fresh file holds just what the code asks for now, including texts not yet in either table.
    const QString fromCode = dir.filePath(QStringLiteral("code.ts"));
    const auto failed = lupdate({QStringLiteral(TAVLIN_SOURCE_DIR "/Tavlin")}, fromCode);
    ASSERT_FALSE(failed) << failed->toStdString();
    const std::vector<Message> code = readTable(fromCode);
    ASSERT_GT(code.size(), 0u) << "lupdate found no texts in the code";
    texts.insert(texts.end(), code.begin(), code.end());

    // A text with no translation is shown as its key, and keys may still hold the old words, such
    // as "Mac засинає як зазвичай". Looking texts up, rather than reading the translations from
    // the list, makes such a gap fail here.
    for (const QString& language : Translations::languages()) {
        ASSERT_TRUE(Translations::install(language));
        for (const Message& text : texts) {
            // The byte arrays are named because translate() gets bare pointers into them, which
            // have to stay valid during the call.
            const QByteArray context = text.context.toUtf8();
            const QByteArray source = text.source.toUtf8();
            const QString shown = QCoreApplication::translate(context.constData(), source.constData());
            for (const Word& word : words)
                EXPECT_FALSE(word.pattern.match(shown).hasMatch())
                    << language.toStdString() << " shows " << word.name << ": " << shown.toStdString() << " (key "
                    << text.source.toStdString() << ")";
            // A translation that loses %1 would drop the value put in its place, and one with an
            // extra %2 would show it as it stands.
            EXPECT_EQ(placeholders(shown), placeholders(text.source))
                << language.toStdString() << ": " << shown.toStdString() << " (key " << text.source.toStdString() << ")";
        }
    }
    // The language belongs to the whole process, so Ukrainian is put back for whatever runs next.
    Translations::install(QStringLiteral("uk"));

    // What Tavlin hands to other programs to show.
    for (const QString& reason : {PowerAssertion::systemReason(), PowerAssertion::displayReason()})
        for (const Word& word : words)
            EXPECT_FALSE(word.pattern.match(reason).hasMatch()) << reason.toStdString();
}

// A window that arrives later asks for its texts with qsTr, in a context named after its file;
// refreshing the tables with lupdate before and after it arrives keeps every translation.
TEST(TextTables, TranslationsSurviveLupdateAndServeCodeThatArrivesLater)
{
    QTemporaryDir dir;
    const QString window = dir.filePath(QStringLiteral("window/LaterPane.qml"));
    QDir().mkpath(dir.filePath(QStringLiteral("window")));
    // These are lookup keys, not the texts on screen: they have to match the tables' sources
    // letter for letter, old words included. The first is asked for by the new window, the second
    // by code that is already there.
    const char* key = "Показувати значок у Dock";
    const char* keyInCode = "Mac засинає як зазвичай";
    for (const QString& language : Translations::languages()) {
        const QString ts = dir.filePath(QStringLiteral("tavlin_%1.ts").arg(language));
        // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
        // unchanged.
        ASSERT_TRUE(QFile::copy(table(language), ts));
        const QStringList sources{QStringLiteral(TAVLIN_SOURCE_DIR "/Tavlin")};
        // Before the window exists its texts are used by nothing: lupdate keeps them, vanished.
        QFile::remove(window);
        auto failed = lupdate(sources, ts);
        ASSERT_FALSE(failed) << failed->toStdString();
        bool kept = false;
        // The entry has to be there, be marked vanished and still have its translation; an emptied
        // entry would have nothing to give back later.
        for (const Message& m : readTable(ts))
            kept = kept || (m.source == QString::fromUtf8(key) && m.vanished && !m.translation.isEmpty());
        EXPECT_TRUE(kept) << language.toStdString();
        // Then the window arrives, and the tables are refreshed again.
        QFile file(window);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("import QtQuick\nItem { property string title: qsTr(\"") + key + "\") }\n");
        // Closing writes out the buffered text before lupdate, another process, reads the file.
        file.close();
        // The same table is refreshed again, now with the window's directory among the inputs, so
        // the key is in use once more.
        failed = lupdate(sources + QStringList{dir.filePath(QStringLiteral("window"))}, ts);
        ASSERT_FALSE(failed) << failed->toStdString();
        // Both languages are compiled into the temporary directory under the names they are then
        // installed by.
        ASSERT_TRUE(lrelease(ts, dir.filePath(QStringLiteral("tavlin_%1.qm").arg(language))));
    }

    // The second argument makes install() read the tables just built. The context "LaterPane"
    // comes from the file name LaterPane.qml, so renaming the file means changing the lookups too.
    ASSERT_TRUE(Translations::install(QStringLiteral("en"), dir.path()));
    EXPECT_EQ(QCoreApplication::translate("LaterPane", key), "Show an entry in the taskbar");
    EXPECT_EQ(localized(keyInCode), "The computer sleeps as usual");
    ASSERT_TRUE(Translations::install(QStringLiteral("uk"), dir.path()));
    EXPECT_EQ(QCoreApplication::translate("LaterPane", key), QString::fromUtf8("Показувати значок на панелі задач"));
    EXPECT_EQ(localized(keyInCode), QString::fromUtf8("Комп’ютер засинає як зазвичай"));
    // Goes back to the application's own tables, as the temporary ones are deleted with the
    // directory.
    Translations::install(QStringLiteral("uk"));
}
