#pragma once

namespace tavlin {

// The desktop application: the launch sequence, the tray icon and windows, and the quit that
// gives sleep back first.
namespace Application {

int run(int argc, char** argv);

} // namespace Application

} // namespace tavlin
