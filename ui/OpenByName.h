#pragma once

#include <QString>

class TfrmMain;

namespace ui {

// Opens a ROM named outside the open dialog (on the command line, or dropped
// on the window) as "Open ROM..." opens a chosen one: refused with the
// dialog's box when a save could not replace it, and a file that cannot be
// read goes to the general error handler.
void openByName(TfrmMain& window, const QString& file);

} // namespace ui
