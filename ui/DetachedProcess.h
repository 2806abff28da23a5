#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// Starts `program` with `arguments`, each passed as it is (never joined into
// a command line and split again, so spaces stay inside their word), directly
// and never through a shell, without waiting for it. The program is not
// Kelvane's child, so it is never left as a zombie. Throws std::system_error
// holding the command line (the program, then each argument after a space)
// and the system's error number when the program cannot be started.
void startDetached(const QString& program, const QStringList& arguments);

} // namespace ui
