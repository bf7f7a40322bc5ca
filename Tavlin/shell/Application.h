#pragma once

#include <QString>

namespace tavlin {

// The desktop application: the launch sequence, the tray icon and windows, and the quit that
// gives sleep back first.
namespace Application {

int run(int argc, char** argv);
// The language this run speaks: the user's choice for Tavlin, else the desktop's, else English.
QString launchLanguage();

} // namespace Application

} // namespace tavlin
