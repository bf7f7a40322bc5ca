#pragma once

#include "desktop/InterfaceLanguage.h"

#include <QQmlEngine>

#include <functional>

namespace tavlin::SettingsWindowShared {

// What the process-wide settings window needs from the application: the QML engine its window
// is built in (one of its own when none is given) and how to relaunch in another language.
void configure(QQmlEngine* engine, std::function<void(InterfaceLanguage::SessionToResume)> relaunch);

} // namespace tavlin::SettingsWindowShared
