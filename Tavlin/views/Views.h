#pragma once

class QQmlEngine;
class QQuickWindow;

namespace tavlin::Views {

// Makes the Tavlin.Views module (its QML files and C++ types) importable in `engine`.
void prepare(QQmlEngine& engine);

// The application's looks: the Quick Controls style and the desktop's dark or light choice.
// Before the first window is made.
void applyLooks();

// Gives a window Tavlin makes the desktop's scheme, now and whenever it changes.
void follow(QQuickWindow* window);

} // namespace tavlin::Views
