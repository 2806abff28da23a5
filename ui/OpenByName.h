#pragma once

#include <filesystem>

class TfrmMain;

namespace ui {

// Opens a ROM named outside the open dialog (on the command line, or dropped
// on the window) as "Open ROM..." opens a chosen one: refused with the
// dialog's box when a save could not replace it, and a file that cannot be
// read goes to the general error handler. The name is taken byte for byte,
// also one that is no valid UTF-8.
void openByName(TfrmMain& window, const std::filesystem::path& file);

} // namespace ui
