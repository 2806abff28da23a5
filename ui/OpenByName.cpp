#include "OpenByName.h"

#include "ErrorGuard.h"
#include "OpenRomDialog.h"
#include "Unit1.h"

namespace ui {

void openByName(TfrmMain& window, const QString& file)
{
    guarded([&] {
        if (!refuseIfNotWritable(&window, file)) window.openRom(file);
    });
}

} // namespace ui
