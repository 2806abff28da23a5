#include "OpenByName.h"

#include "ErrorGuard.h"
#include "OpenRomDialog.h"
#include "Unit1.h"

namespace ui {

void openByName(TfrmMain& window, const std::filesystem::path& file)
{
    guarded([&] {
        if (!refuseIfNotWritable(&window, file)) window.openRom(file);
    });
}

} // namespace ui
