#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// What `kelvane [FILE]` asks for: a start, maybe with a ROM to open, or an
// end before any window with a text to print (help, the version, or the
// usage after a wrong command line).
struct CommandLine {
    std::optional<QString> file;
    std::optional<int> exitCode; // set: end at once with this code
    QString standardOutput;
    QString standardError;
};

// Reads the arguments left after Qt has taken its own (-platform, -style...);
// the first is the program's name.
CommandLine readCommandLine(const QStringList& arguments);

} // namespace app
