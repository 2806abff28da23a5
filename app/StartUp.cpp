/*
 * Creates and destroys the two windows around the event loop; shutDown clears both pointers
 * because deleting frmMain also deletes its child frmAbout.
 */
#include "app/StartUp.h"

#include "ui/OpenByName.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace app {

void startUp(const CommandLine& line)
{
    frmMain = new TfrmMain;
    frmAbout = new TfrmAbout(frmMain); // hidden until "About Kelvane"
    frmMain->show();
    if (line.file) ui::openByName(*frmMain, *line.file);
}

void shutDown()
{
    delete frmMain;
    frmMain = nullptr;
    frmAbout = nullptr;
}

} // namespace app
