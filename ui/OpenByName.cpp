/*
 * Runs the writability check before the load, inside one guard because openRom throws its
 * failures.
 */
#include "ui/OpenByName.h"

#include "ui/ErrorGuard.h"
#include "ui/OpenRomDialog.h"
#include "ui/Unit1.h"

namespace ui {

void openByName(TfrmMain& window, const std::filesystem::path& file)
{
    guarded([&] {
        if (!refuseIfNotWritable(&window, file)) window.openRom(file);
    });
}

} // namespace ui
