#include "StartUp.h"

#include "OpenByName.h"
#include "Unit1.h"
#include "Unit2.h"

namespace app {

CommandLine startUp(const QStringList& arguments)
{
    const CommandLine line = readCommandLine(arguments);
    if (line.exitCode) return line;

    frmMain = new TfrmMain;
    frmAbout = new TfrmAbout(frmMain); // hidden until "About Kelvane"
    frmMain->show();
    if (line.file) ui::openByName(*frmMain, *line.file);
    return line;
}

void shutDown()
{
    delete frmMain;
    frmMain = nullptr;
    frmAbout = nullptr;
}

} // namespace app
