#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What `kelvane [FILE]` asks for: a start, maybe with a ROM to open, or an
// end before any window with a text to print (help, the version, or the
// usage after a wrong command line).
struct CommandLine {
    std::optional<std::filesystem::path> file; // the bytes the system was given, as they were
    std::optional<int> exitCode;               // set: end at once with this code
    std::string standardOutput;
    std::string standardError;
    // How many of the arguments, the program's name first, Qt may read for
    // its own options (-platform, -style...): those before "--".
    int qtArgumentCount = 1;
};

// Reads the whole command line (the program's name first) before the
// application object exists, so that nothing it prints needs a display.
// Qt's own options before "--" are passed over, with their values; after
// "--" every argument is a file name. A file:// address names its local file.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

} // namespace app
