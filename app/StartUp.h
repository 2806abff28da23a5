#pragma once

#include "CommandLine.h"

namespace app {

// The start-up between the application object and its event loop: reads the
// command line; unless that ends the program, creates frmMain and the hidden
// frmAbout, shows frmMain and then opens the ROM the command line named.
// Returns the command line that was read.
CommandLine startUp(const QStringList& arguments);

// Releases the windows of startUp, the about window with the main window.
void shutDown();

} // namespace app
