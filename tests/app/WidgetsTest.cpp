/*
 * Checks the symbol table by rendering its entries and counting pixels, and the QML widgets by
 * creating real objects from inline snippets. The widget tests share a fixture with one prepared
 * engine per test; load replaces the component and the root object, and child searches below the
 * current root by objectName. A snippet therefore has to name whatever a test wants to look up,
 * and load has to come before child.
 */
#include "Symbols.h"
#include "Views.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlin;

namespace {

// The length is passed along because a string_view need not end in a null character.
QString q(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// Loads one QML snippet that imports the widgets; the window is kept off screen.
class Widgets : public ::testing::Test {
protected:
    Widgets() { Views::prepare(engine); }

    // The returned object is owned by root and dies at the next load, which matters in the loops
    // that load once per case. A snippet that can't be created records a failure with the QML
    // error text and gives null, but the test goes on, so callers assert before they use the
    // result.
    QObject* load(const QByteArray& body)
    {
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData("import QtQuick\nimport QtQuick.Controls\nimport Tavlin.Views\n" + body, QUrl("test.qml"));
        root.reset(component->create());
        EXPECT_TRUE(root) << component->errorString().toStdString();
        return root.get();
    }
    QObject* child(const char* name) { return root ? root->findChild<QObject*>(name) : nullptr; }

    // Declared first so that it is destroyed last: members go in reverse order, the root object
    // before its component and both before the engine they live in.
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> root;
};

} // namespace

TEST(Symbols, EveryNameHasThemeNamesAndABundledPicture)
{
    // No icon theme on the test machines: every symbol must come from its own picture, in the
    // colour asked for.
    for (const auto& entry : Symbols::table()) {
        const QString symbol = q(entry.symbol);
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_FALSE(Symbols::themeNames(symbol).isEmpty());
        EXPECT_TRUE(QFile::exists(Symbols::fallback(symbol)));
        const QImage image = Symbols::render(symbol, QSize(32, 32), QColor(255, 0, 0));
        ASSERT_EQ(image.size(), QSize(32, 32));
        int inked = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Soft edges with partial alpha are left out; the nearly opaque pixels must carry
                // the requested red, with no green mixed in.
                if (pixel.alpha() > 200) {
                    ++inked;
                    EXPECT_EQ(pixel.red(), 255);
                    EXPECT_EQ(pixel.green(), 0);
                }
            }
        }
        EXPECT_GT(inked, 20) << "the picture draws something";
        EXPECT_LT(inked, 32 * 32) << "and is not a filled square";
    }
    EXPECT_TRUE(Symbols::render("no.such.symbol", QSize(16, 16), Qt::black).isNull());
    EXPECT_TRUE(Symbols::fallback("no.such.symbol").isEmpty());
}

TEST_F(Widgets, NoticeShowsAButtonOnlyWithBothTitleAndAction)
{
    struct {
        const char* action;
        const char* perform;
        bool button;
    } cases[] = {
        {"Відкрити «Дозволи»", "function() { root.pressed++ }", true},
        {"Відкрити «Дозволи»", "null", false},
        {"", "function() { root.pressed++ }", false},
        {"", "null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " / " + c.perform);
        // perform goes into the snippet unquoted, so QML reads it as a function or as null, while
        // action is wrapped in quotes and may be an empty string.
        QObject* item = load(QByteArray("Item { id: root; property int pressed: 0\n"
                                        "Notice { objectName: 'notice'; kind: 'error'; title: 'T'; message: 'M'; action: '") +
                             c.action + "'; perform: " + c.perform + " } }");
        ASSERT_TRUE(item);
        QObject* notice = child("notice");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->property("hasButton").toBool(), c.button);
        EXPECT_EQ(notice->property("kindSymbol").toString(), "xmark.octagon.fill");
    }
}

TEST_F(Widgets, NoticeKindsAndStateTones)
{
    struct {
        const char* kind;
        const char* symbol;
    } kinds[] = {{"warning", "exclamationmark.triangle.fill"}, {"error", "xmark.octagon.fill"}, {"info", "info.circle.fill"}};
    for (const auto& k : kinds) {
        load(QByteArray("Notice { kind: '") + k.kind + "' }");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->property("kindSymbol").toString(), k.symbol) << k.kind;
        // Ties the widget to the table: the symbol chosen in QML must be one that Symbols can
        // find.
        EXPECT_TRUE(Symbols::find(k.symbol));
    }
}

TEST_F(Widgets, OptionRowSwitchShowsTheBoundValueAfterAFlip)
{
    // The owner refuses the first flip (the value stays off); the switch must show off again.
    load("Item { property bool value: false; property int asked: 0\n"
         "OptionRow { objectName: 'row'; title: 'Title'; detail: 'Detail'; symbol: 'timer'; isOn: parent.value\n"
         "  onToggled: (on) => { parent.asked++; if (parent.asked > 1) parent.value = on } } }");
    ASSERT_TRUE(root);
    QObject* row = child("row");
    ASSERT_TRUE(row);
    QObject* toggle = nullptr;
    // The inner switch is found by its C++ class, since the test knows no objectName for it;
    // inherits also accepts types derived from QQuickSwitch.
    for (QObject* o : row->findChildren<QObject*>()) {
        if (o->inherits("QQuickSwitch"))
            toggle = o;
    }
    ASSERT_TRUE(toggle);
    // On the first flip asked becomes 1 and the handler leaves value false, so the switch has to
    // fall back to off. On the second asked is 2, value takes on true, and the switch stays on.
    QMetaObject::invokeMethod(toggle, "toggle");
    EXPECT_EQ(root->property("asked").toInt(), 1);
    EXPECT_FALSE(toggle->property("checked").toBool()) << "refused: shows the value";
    QMetaObject::invokeMethod(toggle, "toggle");
    EXPECT_EQ(root->property("asked").toInt(), 2);
    EXPECT_TRUE(toggle->property("checked").toBool());
    root->setProperty("value", false);
    EXPECT_FALSE(toggle->property("checked").toBool()) << "still bound after the flips";
}
