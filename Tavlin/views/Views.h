#pragma once

class QQmlEngine;

namespace tavlin::Views {

// Makes the Tavlin.Views module (its QML files and C++ types) importable in `engine`.
void prepare(QQmlEngine& engine);

// The application's looks: the Quick Controls style and the desktop's dark or light choice.
// Before the first window is made.
void applyLooks();

} // namespace tavlin::Views
