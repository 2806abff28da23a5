#pragma once

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace ui {

// The "Open ROM..." dialog. It refuses a file that a save could write
// neither way (see rom::saveFile) and remembers, in memory only, where the
// last choice was made.
class OpenRomDialog {
public:
    // The chosen file's full name, or nothing when the user cancelled or the
    // file was refused (after a box saying so).
    std::optional<QString> execute(QWidget* parent);

private:
    QString folder_;     // empty until the first choice: the platform's default
    QString presetName_; // the last choice, until a cancel clears it
};

// The dialog's refusal, for a file named elsewhere too: shows the "File is
// not writable" box and returns true when a save could not replace `file`.
bool refuseIfNotWritable(QWidget* parent, const std::filesystem::path& file);

} // namespace ui
