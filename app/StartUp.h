#pragma once

#include "app/CommandLine.h"

namespace app {

// The start-up between the application object and its event loop, for a
// command line that starts the program (no exit code): creates frmMain and
// the hidden frmAbout, shows frmMain and then opens the ROM the command line
// named.
void startUp(const CommandLine& line);

// Releases the windows of startUp, the about window with the main window.
void shutDown();

} // namespace app
