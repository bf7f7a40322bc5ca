#pragma once

namespace tavlin {

// The desktop application: one instance per user session, the launch sequence, the tray item
// and windows, and the quit that gives sleep back first.
namespace Application {

int run(int argc, char** argv);
// The one road out (a language relaunch ends the process through it too).
void requestQuit();

} // namespace Application

} // namespace tavlin
