/*
 * Tests the services around the application: relaunching in another language, starting at login,
 * finding the desktop's notification settings and checking a signed update feed. Table tests pass
 * plain values to static functions, while others use real files in a temporary directory, shell
 * processes, GLib and an HTTP server on the loopback. For updates, Signer signs a document,
 * FeedServer serves it, and AppUpdater fetches it and checks it against the public key it was
 * given. Network traffic needs the event loop, which waitFor keeps running in real time, whereas
 * deadlines and daily checks follow the FakeClock.
 */
#include "ScriptDir.h"
#include "TempDir.h"

#include "updates/AppUpdater.h"
#include "desktop/InterfaceLanguage.h"
#include "desktop/AutostartEntry.h"
#include "desktop/LoginItem.h"
#include "desktop/NotificationSettings.h"
#include "updates/UpdateFeed.h"

#include "EngineFakes.h"

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <openssl/evp.h>

using namespace tavlin;
using namespace tavlin::testing;

TEST(InterfaceLanguage, SessionToResume)
{
    using R = InterfaceLanguage::SessionToResume;
    // The result has two levels. An empty outer optional means that there is no session to resume,
    // an empty inner one means a session without an end, and a value is the end time.
    struct Case {
        QStringList arguments;
        R expected;
    };
    // In this table std::nullopt leaves the outer level empty, while std::optional<Date>() fills
    // it with an empty inner one. Zero and negative times mean no end. The whole argument must be
    // a number, so a leading space or a trailing letter discards it, and of two options the first
    // counts.
    const Case cases[] = {
        {{"tavlin", "--resume-session", "1800000000"}, std::optional<Date>(1800000000.0)},
        {{"tavlin", "--resume-session", "1800000000.75"}, std::optional<Date>(1800000000.75)},
        {{"tavlin", "--resume-session", "0"}, std::optional<Date>()},
        {{"tavlin", "--resume-session", "-5"}, std::optional<Date>()},
        {{"tavlin", "--resume-session", "1e3"}, std::optional<Date>(1000.0)},
        {{"tavlin", "--resume-session", " 5"}, std::nullopt},
        {{"tavlin", "--resume-session", "5x"}, std::nullopt},
        {{"tavlin", "--resume-session", ""}, std::nullopt},
        {{"tavlin", "--resume-session"}, std::nullopt},
        {{"tavlin"}, std::nullopt},
        {{"tavlin", "--resume-session", "7", "--resume-session", "9"}, std::optional<Date>(7.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterfaceLanguage::sessionToResume(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST(InterfaceLanguage, RelaunchArgumentsAndScript)
{
    using R = InterfaceLanguage::SessionToResume;
    EXPECT_EQ(InterfaceLanguage::relaunchArguments(R()), QStringList{"--language-relaunch"});
    // A session without an end is written as 0, which sessionToResume turns back into an empty
    // inner value.
    EXPECT_EQ(InterfaceLanguage::relaunchArguments(R(std::optional<Date>())),
              (QStringList{"--language-relaunch", "--resume-session", "0"}));
    // The fraction is cut off, not rounded: .99 does not become the next second.
    EXPECT_EQ(InterfaceLanguage::relaunchArguments(R(std::optional<Date>(1800000000.99))),
              (QStringList{"--language-relaunch", "--resume-session", "1800000000"}));

    // The script waits for the old process, then starts the program with the arguments.
    ScriptDir dir;
    // This program writes its arguments to a file, one on each line, so the file shows both that
    // it ran and what it was given.
    const QString app = dir.script("tavlin", "printf '%s\\n' \"$@\" > '" + dir.path("started") + "'");
    QProcess old;
    // A sleeping process plays the old application and lives for 300 milliseconds.
    old.start("/bin/sleep", {"0.3"});
    ASSERT_TRUE(old.waitForStarted());
    QProcess shell;
    // With sh -c the word after the script becomes $0. The program is therefore $1, the old
    // process id $2, and the rest are the arguments to pass on.
    shell.start("/bin/sh", QStringList{"-c", InterfaceLanguage::relaunchScript(), "relaunch", app,
                                       QString::number(old.processId()), "--language-relaunch", "--resume-session", "0"});
    ASSERT_TRUE(shell.waitForStarted());
    // Long enough for the shell to get going, yet well within the 300 milliseconds of the old
    // process.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(dir.path("started"))) << "not while the old process lives";
    // Waiting also collects the ended child. Until that happens its process id still exists, even
    // though the process has finished.
    ASSERT_TRUE(old.waitForFinished());
    ASSERT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(dir.read("started"), "--language-relaunch\n--resume-session\n0\n");

    bool quit = false;
    // The shell's path is replaced by one that does not exist, so launching fails and quit must
    // not be called.
    EXPECT_FALSE(InterfaceLanguage::relaunch(app, R(), [&] { quit = true; }, "/nonexistent/sh"));
    EXPECT_FALSE(quit) << "without a shell the application keeps running";
}

TEST(InterfaceLanguage, OverrideAndMatching)
{
    TempDir dir;
    QSettings settings(dir.file("tavlin.conf"), QSettings::IniFormat);
    InterfaceLanguage language(settings, {});
    EXPECT_EQ(language.codes(), (QStringList{"en", "uk"})) << "without a list the two built-in languages";
    EXPECT_EQ(language.override(), std::nullopt);
    language.setOverride(QString("uk"));
    EXPECT_EQ(settings.value("AppleLanguages").toStringList(), QStringList{"uk"});
    EXPECT_EQ(language.override(), "uk");
    EXPECT_EQ(language.overrideAtLaunch(), "uk");
    language.setOverride(QString("en"));
    EXPECT_EQ(language.overrideAtLaunch(), "uk") << "fixed at the first question";
    // "de" matches no built-in language and is passed over; "en-GB" then matches "en" without its
    // region.
    settings.setValue("AppleLanguages", QStringList{"de", "en-GB"});
    EXPECT_EQ(language.override(), "en") << "the best match among the built-in languages";
    // A stored list without any match counts as no override, although the key is still there.
    // Setting std::nullopt is what removes the key.
    settings.setValue("AppleLanguages", QStringList{"de"});
    EXPECT_EQ(language.override(), std::nullopt);
    language.setOverride(std::nullopt);
    EXPECT_FALSE(settings.contains("AppleLanguages"));
    // The underscore form of a locale and its region are accepted as well.
    EXPECT_EQ(InterfaceLanguage::match({"uk_UA"}, {"en", "uk"}), "uk");
}

TEST(LoginItem, AutostartEntryAppearsAndDisappears)
{
    TempDir dir;
    const QString entry = dir.file("autostart/app.tavlin.desktop");
    const QString neighbour = dir.file("autostart/other.desktop");
    QDir().mkpath(dir.file("autostart"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which must survive the removal of the entry beside it.
    QFile(neighbour).open(QIODevice::WriteOnly);
    LoginItem item(entry, "/usr/local/bin/tavlin");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    item.set(true);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_EQ(item.error(), std::nullopt);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Exec=\"/usr/local/bin/tavlin\" --launched-at-login\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Icon=tavlin\n"));
    item.set(false);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(neighbour)) << "never another file";

    // The path treats a regular file as a folder, so the entry cannot be created there, whatever
    // rights the user has.
    LoginItem blocked(dir.file("autostart/other.desktop/x.desktop"), "/usr/local/bin/tavlin");
    blocked.set(true);
    EXPECT_TRUE(blocked.error().has_value()) << "the failure is shown as text";

    EXPECT_TRUE(LoginItem::launchedAtLogin({"tavlin", "--launched-at-login"}));
    EXPECT_FALSE(LoginItem::launchedAtLogin({"tavlin"}));
}

TEST(AutostartEntry, OnUnlessTheDesktopSwitchedItOff)
{
    struct Case {
        const char* text;
        bool on;
    };
    // Either key alone can switch the entry off, by opposite words: Hidden with true, the GNOME
    // key with false. If neither is set in the [Desktop Entry] group, or the text is empty, the
    // entry is on.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=tavlin\n", true},
        {"[Desktop Entry]\nExec=tavlin\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=tavlin\nHidden=true\n", false},               // KDE, Xfce, the XDG autostart rule
        {"[Desktop Entry]\nExec=tavlin\nX-GNOME-Autostart-enabled=false\n", false}, // GNOME's switch
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nHidden = true\n", false},                            // space around '='
        {"[Desktop Entry]\r\nHidden=true\r\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=0\n", false},             // GLib's other words
        {"[Desktop Entry]\nHidden=1\n", false},
        {"[Desktop Entry]\nHidden=yes\n", true},                                // no boolean: not set
        {"[Desktop Entry]\nHidden=True\n", true},                               // booleans are lower case
        {"[Desktop Entry]\n# Hidden=true\n", true},                             // a comment
        {"[Desktop Entry]\nhidden=true\n", true},                               // keys are case-sensitive
        {"[Desktop Entry]\nHidden[uk]=true\n", true},                           // another key
        {"[Desktop Entry]\nExec=tavlin\n[Desktop Action quit]\nHidden=true\n", true}, // another group
        {"[Desktop Action quit]\nHidden=false\n[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden=true\nHidden=false\n", true},                // the last one counts
        {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutostartEntry::enabled(c.text), c.on) << c.text;
}

TEST(LoginItem, AnEntryTheDesktopSwitchedOffIsOffUntilTurnedOnAgain)
{
    // The two switches work through different keys, so the whole round of switching off and on is
    // run for each.
    for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        SCOPED_TRACE(off);
        TempDir dir;
        const QString entry = dir.file("autostart/app.tavlin.desktop");
        QDir().mkpath(dir.file("autostart"));
        {
            // This item ends with the braces. The one created later has to learn the status from
            // the file, not from anything remembered here.
            LoginItem item(entry, "/usr/bin/tavlin");
            item.set(true);
        }
        QFile file(entry);
        // Appending keeps the entry's own lines. LoginItem writes X-GNOME-Autostart-enabled=true
        // itself, so in the second round the key stands there twice and the later false counts.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(off); // as the desktop's own switch leaves it
        file.close();

        LoginItem item(entry, "/usr/bin/tavlin");
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
        EXPECT_FALSE(item.enabled());
        // Turning it on writes the whole entry again, without the desktop's switch.
        item.set(true);
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        EXPECT_TRUE(AutostartEntry::enabled(text.toStdString())) << text.toStdString();
        EXPECT_FALSE(text.contains("Hidden=true")) << text.toStdString();
        EXPECT_TRUE(text.contains("X-GNOME-Autostart-enabled=true\n")) << text.toStdString();
        item.set(false);
        EXPECT_FALSE(QFile::exists(entry));
    }
}

TEST(NotificationSettings, TheDesktopsThatHaveThem)
{
    using S = std::optional<NotificationSettings>;
    // Each value is the program to start and its arguments; the Xfce program needs none.
    const S gnome = NotificationSettings{"gnome-control-center", {"notifications"}};
    const S kde = NotificationSettings{"systemsettings", {"kcm_notifications"}};
    const S xfce = NotificationSettings{"xfce4-notifyd-config", {}};
    struct Case {
        const char* desktop;
        S expected;
    };
    // The name is a list separated by colons, read from the left, and the first known part
    // decides: "Unity:KDE" skips Unity and gives KDE. Parts are compared whole and without regard
    // to case, and empty parts are ignored.
    const Case cases[] = {
        {"GNOME", gnome},
        {"ubuntu:GNOME", gnome},       // Ubuntu's session
        {"GNOME-Classic:GNOME", gnome},
        {"gnome", gnome},              // without regard to case
        {"KDE", kde},
        {"kde", kde},
        {"XFCE", xfce},
        {"Xfce", xfce},
        {"X-Cinnamon", std::nullopt},
        {"Budgie:X-Unknown", std::nullopt},
        {"GNOME-Flashback", std::nullopt}, // a name, not a part of one
        {"XFCE:GNOME", xfce},          // the most specific first
        {"Unity:KDE", kde},
        {":GNOME:", gnome},
        {"", std::nullopt},
        {":", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationSettings::forDesktop(c.desktop), c.expected) << c.desktop;
}

namespace {

// Waits for a file that another process writes, whole once it ends in a line break.
bool waitForFile(const QString& path)
{
    QElapsedTimer watchdog;
    watchdog.start();
    while (watchdog.elapsed() < 10000) {
        // Opened afresh in each round, because the file may not exist yet or may have grown since.
        QFile file(path);
        // The argument is the last thing the script prints, so finding it at the end shows that
        // the earlier lines are there too.
        if (file.open(QIODevice::ReadOnly) && file.readAll().endsWith("--launched-at-login\n"))
            return true;
        QThread::msleep(10);
    }
    // After 10 seconds the wait ends in false, so a program that never started fails the test
    // instead of hanging it.
    return false;
}

} // namespace

TEST(LoginItem, GLibStartsTheExecutableWhateverItsPath)
{
    // Each path is a real program that writes down how it was started; GLib reads the entry
    // and launches it as the desktop does at login.
    const char* names[] = {"plain", "with space", "it's", "say \"hi\"", "$HOME and ${x}", "back\\slash\\t",
                           "100% %u %%", "tick`s", "semi;colon & <more> |(all)| ~#*?"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        const QString folder = dir.file(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The record lies outside the oddly named folder, since the script puts its path in single
        // quotes and a name such as "it's" would end them early.
        const QString record = dir.file("started");
        const QString program = folder + "/tavlin";
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // $0 is written first, so the record shows the path the program was started by, followed
        // by its arguments.
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + "'\n").toUtf8());
        script.close();
        // Without the execute right the script could not be launched. It is closed before this, so
        // its text is written out in full.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        LoginItem item(dir.file("autostart/app.tavlin.desktop"), program);
        item.set(true);
        ASSERT_EQ(item.status(), LoginItem::Status::enabled);
        QProcess glib;
        // The Python helper, whose path comes from the build, has GLib launch the entry. The
        // launched program runs by itself, so the helper's end does not mean that the record is
        // ready.
        glib.start("/usr/bin/python3", {TAVLIN_LAUNCH_DESKTOP_ENTRY, dir.file("autostart/app.tavlin.desktop")});
        ASSERT_TRUE(glib.waitForFinished(20000));
        // Kept for the failure messages below, since reading takes the output out of the process
        // object.
        const QByteArray said = glib.readAll();
        ASSERT_EQ(glib.exitCode(), 0) << said.toStdString() << glib.readAllStandardError().toStdString();
        ASSERT_TRUE(waitForFile(record)) << said.toStdString();
        QFile started(record);
        ASSERT_TRUE(started.open(QIODevice::ReadOnly));
        // Full equality also catches a path that was split at a space or had a character changed,
        // as each argument takes a line of its own.
        EXPECT_EQ(QString::fromUtf8(started.readAll()), program + "\n--launched-at-login\n") << said.toStdString();
    }
}

namespace {

// A key pair made for the test, and documents signed with it.
struct Signer {
    // Owned by the signer and freed in its destructor. A copy would hold the same pointer and free
    // it again, so signers are used in place.
    EVP_PKEY* key = nullptr;
    Signer()
    {
        // The context is needed only while the key is made; Ed25519 leaves no parameters to
        // choose. Each signer gets a new random pair, so two of them serve as the right and the
        // wrong key.
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~Signer() { EVP_PKEY_free(key); }
    QByteArray publicKey() const
    {
        // A raw Ed25519 public key is 32 bytes. The call takes the room available in size and puts
        // the length written there.
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &size);
        return QByteArray(reinterpret_cast<const char*>(raw), static_cast<int>(size)).toBase64();
    }
    QByteArray sign(const QByteArray& body) const
    {
        // An Ed25519 signature is 64 bytes.
        unsigned char signature[64];
        size_t size = sizeof signature;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // No digest is named because Ed25519 does its own hashing; for the same reason the body is
        // signed in one call and not piece by piece.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, signature, &size, reinterpret_cast<const unsigned char*>(body.constData()),
                       static_cast<size_t>(body.size()));
        EVP_MD_CTX_free(ctx);
        // The signature stands on the first line and covers only what follows the line break. Its
        // 64 bytes give 88 Base64 characters.
        return "signature: " + QByteArray(reinterpret_cast<const char*>(signature), static_cast<int>(size)).toBase64()
            + "\n" + body;
    }
};

// The version is above the 2.0.0 that the updater tests give as their own, so this body always
// means a newer release.
const QByteArray body = "version: 2.1.0\npage: https://tavlin.example/releases/2.1.0\n";

} // namespace

TEST(UpdateFeed, Verification)
{
    Signer signer;
    Signer other;
    const QByteArray good = signer.sign(body);
    const auto feed = UpdateFeed::verify(good, signer.publicKey());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->version, "2.1.0");
    EXPECT_EQ(feed->page.toString(), "https://tavlin.example/releases/2.1.0");

    QByteArray tampered = good;
    // This changes the version and the page together. Base64 has no dots, so the signature line
    // cannot be hit and only the signed text differs.
    tampered.replace("2.1.0", "9.9.9");
    EXPECT_FALSE(UpdateFeed::verify(tampered, signer.publicKey())) << "a changed body";
    EXPECT_FALSE(UpdateFeed::verify(good, other.publicKey())) << "the wrong key";
    EXPECT_FALSE(UpdateFeed::verify(good.left(good.size() - 10), signer.publicKey())) << "truncated";
    // The label takes 11 characters and the signature 88, so a cut at 40 falls inside the
    // signature.
    EXPECT_FALSE(UpdateFeed::verify(good.left(40), signer.publicKey())) << "truncated in the signature";
    EXPECT_FALSE(UpdateFeed::verify(good, "not base64!")) << "a key that is no key";
    // The signature is right, so the version "2.x" is what makes the result empty.
    EXPECT_FALSE(UpdateFeed::verify(signer.sign("version: 2.x\npage: https://a.example/\n"), signer.publicKey()))
        << "signed, but does not parse";
    // Only a page over HTTPS is opened, even from a feed that is signed.
    const struct {
        const char* page;
        bool opened;
    } pages[] = {
        {"https://tavlin.example/r", true},      {"HTTPS://tavlin.example/r", true},
        {"http://tavlin.example/r", false},      {"http://127.0.0.1/r", false},
        {"file:///etc/passwd", false},           {"https:///no-host", false},
        {"ftp://tavlin.example/r", false},       {"javascript:alert(1)", false},
    };
    for (const auto& c : pages) {
        // Each document is signed with the right key, which leaves the page as the only reason to
        // turn it down. The scheme is compared without regard to case, and a host must be present.
        const auto opened = UpdateFeed::verify(signer.sign(QByteArray("version: 3.0\npage: ") + c.page + "\n"), signer.publicKey());
        EXPECT_EQ(opened.has_value(), c.opened) << c.page;
    }
}

TEST(UpdateFeed, VersionsAndAddress)
{
    // The result is 1, 0 or -1 for newer, equal or older. Parts are compared as numbers, so 2 is
    // below 10, and missing parts count as 0, so 2.0 equals 2.0.0. A part that is no number gives
    // no result at all.
    EXPECT_EQ(UpdateFeed::compareVersions("2.1.0", "2.0.9"), 1);
    EXPECT_EQ(UpdateFeed::compareVersions("2.0", "2.0.0"), 0);
    EXPECT_EQ(UpdateFeed::compareVersions("2.0.0", "10.0"), -1);
    EXPECT_EQ(UpdateFeed::compareVersions("2.a", "2.0"), std::nullopt);
    // The language already in the address is dropped and the wanted one added at the end; other
    // parameters keep their order.
    EXPECT_EQ(UpdateFeed::feedURL("https://tavlin.example/feed?lang=en&channel=beta", "uk"),
              "https://tavlin.example/feed?channel=beta&lang=uk");
    EXPECT_EQ(UpdateFeed::feedURL("https://tavlin.example/feed", "en"), "https://tavlin.example/feed?lang=en");
    EXPECT_EQ(UpdateFeed::feedURL("not an address", "en"), "");
    EXPECT_EQ(UpdateFeed::feedURL("https://tavlin.example/feed%20dir/x?q=a%26b&lang=en&path=%2Fetc%3F&e=%C3%A9", "uk"),
              "https://tavlin.example/feed%20dir/x?q=a%26b&path=%2Fetc%3F&e=%C3%A9&lang=uk")
        << "escapes stay as written";
    // The name is compared after decoding, so l%61ng is recognised as lang and removed too.
    EXPECT_EQ(UpdateFeed::feedURL("https://tavlin.example/feed?l%61ng=en&a=1", "en"), "https://tavlin.example/feed?a=1&lang=en");
}

namespace {

// Serves one fixed document over HTTP on the loopback interface, or misbehaves as told.
class FeedServer {
public:
    enum class Mode {
        document,  // the document, with its length
        endless,   // a body without a length that never ends
        announced, // a length far past any cap, then the body
        silent,    // takes the request and never answers
    };

    explicit FeedServer(QByteArray document, Mode mode = Mode::document) : document_(std::move(document)), mode_(mode)
    {
        // No port is given, so the system picks a free one; address() has to ask the server for
        // it.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // Any ended connection counts, whichever side closed it.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++hangUps; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray part = socket->readAll();
                request += part;
                // The header may arrive in several pieces, even split within its closing blank
                // line. Each connection therefore gathers its own text in a property, while
                // request collects the bytes of all of them for the tests.
                QByteArray mine = socket->property("request").toByteArray() + part;
                socket->setProperty("request", mine);
                if (mine.contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                    // Marked before answering, so that more data on the same connection brings no
                    // second answer.
                    socket->setProperty("answered", true);
                    answer(socket);
                }
            });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/feed").arg(server_.serverPort()); }
    QByteArray request;
    int hangUps = 0;  // connections that ended

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray chunk(16 * 1024, 'x');
        switch (mode_) {
        case Mode::document:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(document_.size()) + "\r\n\r\n" + document_);
            // Qt first sends what is still waiting to be written, so the document is not cut
            // short.
            socket->disconnectFromHost();
            break;
        case Mode::endless:
        case Mode::announced:
            socket->write(mode_ == Mode::endless
                              ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")
                              : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n"));
            // More whenever the last piece has gone out, until the client hangs up.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
                // A new piece is written only once nothing is waiting, so an endless body never
                // piles up in memory when the client reads slowly or stops.
                if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0)
                    socket->write(chunk);
            });
            // The first piece starts the chain and has to come after the handler is connected;
            // each bytesWritten signal then leads to the next.
            socket->write(chunk);
            break;
        case Mode::silent:
            break;
        }
    }

    QByteArray document_;
    Mode mode_;
    QTcpServer server_;
};

// Client and server share this thread, so a plain sleep would stop both; running the event loop
// lets them talk. The 10 second limit is real time, independent of the FakeClock, and the
// condition is asked once more at the end.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer watchdog;
    watchdog.start();
    while (!condition() && watchdog.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

} // namespace

TEST(AppUpdater, ChecksTheFeedOnTheLoopbackAndAnswersTheUser)
{
    using Outcome = AppUpdater::Outcome;
    struct Case {
        const char* name;
        QByteArray version;
        bool signedWithOurKey;
        bool serverUp;
        Outcome expected;
    };
    // The updater below is given 2.0.0 as its own version. The foreign document claims 9.0, so
    // accepting it would show up as newer and not pass for up to date.
    const Case cases[] = {
        {"newer", "2.1.0", true, true, Outcome::newer},
        {"same version", "2.0.0", true, true, Outcome::upToDate},
        {"older", "1.9", true, true, Outcome::upToDate},
        {"foreign signature", "9.0", false, true, Outcome::couldNotCheck},
        {"nobody listening", "2.1.0", true, false, Outcome::couldNotCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Signer signer;
        Signer stranger;
        // Both choices are existing objects, so this picks one by reference and copies no key.
        const QByteArray doc = (c.signedWithOurKey ? signer : stranger)
                                   .sign("version: " + c.version + "\npage: https://tavlin.example/r\n");
        auto server = std::make_unique<FeedServer>(doc);
        const QString address = server->address();
        // The address was read first. Destroying the server then closes its port, so the updater
        // asks where nobody listens.
        if (!c.serverUp)
            server.reset();
        TempDir dir;
        QSettings settings(dir.file("tavlin.conf"), QSettings::IniFormat);
        FakeClock clock;
        QUrl opened;
        // In order: the feed address, the public key, the running version, whether the program is
        // installed, the language for the request, and what opens the page. The opener only
        // records the address, so no browser starts.
        AppUpdater::Environment env{address, QString::fromLatin1(signer.publicKey()), "2.0.0", true,
                                    [] { return QStringLiteral("uk"); }, [&](const QUrl& url) { opened = url; }};
        AppUpdater updater(env, settings, clock);
        ASSERT_TRUE(updater.isSupported());
        updater.start();
        EXPECT_TRUE(updater.canCheckForUpdates());
        EXPECT_FALSE(updater.automaticallyChecks()) << "off until the user opts in";
        std::vector<Outcome> answers;
        QObject::connect(&updater, &AppUpdater::answered, [&](Outcome outcome) { answers.push_back(outcome); });
        updater.checkForUpdates();
        ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
        EXPECT_EQ(answers, std::vector<Outcome>{c.expected});
        EXPECT_EQ(updater.outcome(), c.expected);
        if (server) {
            EXPECT_TRUE(server->request.startsWith("GET /feed?lang=uk ")) << server->request.toStdString();
        }
        EXPECT_EQ(updater.updateWaiting(), c.expected == Outcome::newer);
        // Showing the update opens its page and ends the waiting state. With no update waiting
        // nothing is opened, and the default QUrl stays invalid.
        updater.showUpdate();
        EXPECT_EQ(opened.isValid(), c.expected == Outcome::newer);
        EXPECT_FALSE(updater.updateWaiting());
    }
}

TEST(AppUpdater, TheDownloadIsCutAtTheCapAndAtTheDeadline)
{
    using Mode = FeedServer::Mode;
    const Mode modes[] = {Mode::endless, Mode::announced, Mode::silent};
    for (const Mode mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        Signer signer;
        FeedServer server(signer.sign(body), mode);
        TempDir dir;
        QSettings settings(dir.file("tavlin.conf"), QSettings::IniFormat);
        FakeClock clock;
        AppUpdater updater({server.address(), QString::fromLatin1(signer.publicKey()), "2.0.0", true, {}, {}},
                           settings, clock);
        updater.start();
        std::optional<AppUpdater::Outcome> answer;
        QObject::connect(&updater, &AppUpdater::answered, [&](AppUpdater::Outcome outcome) { answer = outcome; });
        updater.checkForUpdates();
        // Only the silent server needs the deadline. In the other two modes the fake clock is
        // never moved, so it has to be the size that ends the download.
        if (mode == Mode::silent) {
            // The request must have arrived before the fake time jumps, as real network traffic
            // does not follow that clock.
            ASSERT_TRUE(waitFor([&] { return !server.request.isEmpty(); }));
            clock.advance(29.0, 1000);
            EXPECT_FALSE(answer) << "still waiting before the deadline";
            // This brings the time since the check to 30.5 seconds, past the deadline that had not
            // struck at 29.
            clock.advance(1.5, 500);
        }
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, AppUpdater::Outcome::couldNotCheck);
        // The server learns of the closed connection through the event loop, perhaps after the
        // answer, so this has to be waited for as well.
        EXPECT_TRUE(waitFor([&] { return server.hangUps == 1; })) << "the client hung up on a body that had not ended";
    }
}

TEST(AppUpdater, EveryCheckTheUserAsksForIsAnswered)
{
    Signer signer;
    FeedServer server(signer.sign(body));
    TempDir dir;
    QSettings settings(dir.file("tavlin.conf"), QSettings::IniFormat);
    // Has to be stored before start(), so that the check at launch is already running when the
    // user asks for one.
    settings.setValue("updates.automaticallyChecks", true);
    FakeClock clock;
    AppUpdater updater({server.address(), QString::fromLatin1(signer.publicKey()), "2.0.0", true, {}, {}}, settings, clock);
    std::vector<AppUpdater::Outcome> answers;
    QObject::connect(&updater, &AppUpdater::answered, [&](AppUpdater::Outcome outcome) { answers.push_back(outcome); });
    updater.start(); // the check at launch is under way
    updater.checkForUpdates();
    ASSERT_TRUE(waitFor([&] { return !answers.empty(); })) << "answered when the running check ends";
    // One answer, not two: the user's request is met by the check that was already running.
    EXPECT_EQ(answers, std::vector<AppUpdater::Outcome>{AppUpdater::Outcome::newer});

    AppUpdater unsupported({"", "", "2.0.0", true, {}, {}}, settings, clock);
    std::vector<AppUpdater::Outcome> none;
    QObject::connect(&unsupported, &AppUpdater::answered, [&](AppUpdater::Outcome outcome) { none.push_back(outcome); });
    unsupported.start();
    unsupported.checkForUpdates();
    // There is no wait before this check: without a feed the answer comes during the call itself.
    EXPECT_EQ(none, std::vector<AppUpdater::Outcome>{AppUpdater::Outcome::couldNotCheck});
}

TEST(AppUpdater, SupportedOnlyWithFeedKeyAndInstallation)
{
    TempDir dir;
    QSettings settings(dir.file("tavlin.conf"), QSettings::IniFormat);
    FakeClock clock;
    const auto supported = [&](QString feed, QString key, bool installed) {
        AppUpdater updater({feed, key, "2.0.0", installed, {}, {}}, settings, clock);
        return updater.isSupported();
    };
    // The case with everything in place; each of the next three takes away one condition. Four
    // Base64 characters are too few for a 32 byte key, so support is decided without testing
    // whether the key can be used.
    EXPECT_TRUE(supported("https://tavlin.example/feed", "a2V5", true));
    EXPECT_FALSE(supported("", "a2V5", true));
    EXPECT_FALSE(supported("https://tavlin.example/feed", "", true));
    EXPECT_FALSE(supported("https://tavlin.example/feed", "a2V5", false));
    EXPECT_FALSE(supported("http://tavlin.example/feed", "a2V5", true)) << "plain HTTP only to this machine";

    AppUpdater unsupported({"", "", "2.0.0", true, {}, {}}, settings, clock);
    unsupported.start();
    EXPECT_FALSE(unsupported.canCheckForUpdates());
}

TEST(AppUpdater, AutomaticChecksAtLaunchAndDaily)
{
    Signer signer;
    FeedServer server(signer.sign(body));
    TempDir dir;
    QSettings settings(dir.file("tavlin.conf"), QSettings::IniFormat);
    settings.setValue("updates.automaticallyChecks", true);
    FakeClock clock;
    AppUpdater updater({server.address(), QString::fromLatin1(signer.publicKey()), "2.0.0", true, {}, {}}, settings, clock);
    int checks = 0;
    // Counts finished checks, including those nobody asked for, while answered is the signal for
    // the user's own.
    QObject::connect(&updater, &AppUpdater::checked, [&] { ++checks; });
    updater.start();
    ASSERT_TRUE(waitFor([&] { return checks == 1; })) << "a check at launch";
    EXPECT_TRUE(updater.updateWaiting());
    // A day passes on the fake clock only; the check it sets off still needs the real event loop
    // to finish.
    clock.advance(24 * 3600.0, 3600 * 1000);
    ASSERT_TRUE(waitFor([&] { return checks == 2; })) << "and once a day";
    // Switching off is stored in the settings and takes effect in the running updater, so another
    // day adds no third check.
    updater.setAutomaticallyChecks(false);
    EXPECT_FALSE(settings.value("updates.automaticallyChecks").toBool());
    clock.advance(24 * 3600.0, 3600 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(checks, 2);
}
