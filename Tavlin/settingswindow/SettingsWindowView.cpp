/*
 * Loads the settings QML over the given models and wraps the resulting window in a
 * QuickSettingsSurface. The models are set on a context made for this window, so their names stay
 * out of other QML in the same engine.
 */
#include "SettingsWindowView.h"

#include "AboutPaneModel.h"
#include "BatteryPaneModel.h"
#include "GeneralPaneModel.h"
#include "PermissionsPaneModel.h"
#include "SessionPaneModel.h"
#include "SettingsWindowController.h"
#include "Views.h"

#include <QQmlComponent>
#include <QQmlContext>

namespace tavlin {

std::unique_ptr<QuickSettingsSurface> makeSettingsWindow(QQmlEngine& engine, const SettingsWindowModels& m, QObject* owner)
{
    Views::prepare(engine);
    auto* context = new QQmlContext(&engine, owner);
    // The QML finds the models by these names, and they must be set before create(), which
    // evaluates its bindings.
    context->setContextProperty(QStringLiteral("settingsWindow"), m.controller);
    context->setContextProperty(QStringLiteral("preferences"), m.preferences);
    context->setContextProperty(QStringLiteral("updater"), m.updater);
    context->setContextProperty(QStringLiteral("general"), m.general);
    context->setContextProperty(QStringLiteral("sessionPane"), m.session);
    context->setContextProperty(QStringLiteral("battery"), m.battery);
    context->setContextProperty(QStringLiteral("permissions"), m.permissions);
    context->setContextProperty(QStringLiteral("about"), m.about);

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavlin/Settings/SettingsWindow.qml")));
    QObject* made = component.create(context);
    auto* window = qobject_cast<QQuickWindow*>(made);
    // Null either when creation failed or when the root object is not a window; in the second case
    // the object exists and has to be deleted.
    if (!window) {
        delete made;
        return nullptr;
    }
    // QWindow's own setParent takes a window and hides the QObject one, hence the cast. The owner
    // deletes the window; the surface only points to it.
    static_cast<QObject*>(window)->setParent(owner);
    Views::follow(window);
    return std::make_unique<QuickSettingsSurface>(window);
}

} // namespace tavlin
