#pragma once

#include "QuickSettingsSurface.h"

#include <QQmlEngine>

#include <memory>

namespace tavlin {

class AboutPaneModel;
class AppUpdater;
class BatteryPaneModel;
class GeneralPaneModel;
class PermissionsPaneModel;
class Preferences;
class SessionPaneModel;
class SettingsWindowController;

// What the window's QML binds to.
struct SettingsWindowModels {
    SettingsWindowController* controller = nullptr;
    Preferences* preferences = nullptr;
    AppUpdater* updater = nullptr;
    GeneralPaneModel* general = nullptr;
    SessionPaneModel* session = nullptr;
    BatteryPaneModel* battery = nullptr;
    PermissionsPaneModel* permissions = nullptr;
    AboutPaneModel* about = nullptr;
};

// Builds the window in `engine` over `models`; `owner` keeps it. Nothing when the QML fails.
std::unique_ptr<QuickSettingsSurface> makeSettingsWindow(QQmlEngine& engine, const SettingsWindowModels& models,
                                                         QObject* owner);

} // namespace tavlin
