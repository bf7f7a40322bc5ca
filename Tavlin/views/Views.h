#pragma once

class QQmlEngine;

namespace tavlin::Views {

// Makes the Tavlin.Views module (its QML files and C++ types) importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace tavlin::Views
