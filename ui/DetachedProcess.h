#pragma once

#include <QString>

namespace ui {

// Splits `commandLine` into a program and its arguments (quotes group words)
// and starts the program directly, never through a shell, without waiting
// for it. The program is not Kelvane's child, so it is never left as a zombie.
// Throws std::system_error holding the command line and the system's error
// number when the program cannot be started.
void startDetached(const QString& commandLine);

} // namespace ui
