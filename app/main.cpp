#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));

    frmMain = new TfrmMain;
    frmAbout = new TfrmAbout(frmMain);

    frmMain->show();
    const int result = QApplication::exec();
    delete frmMain;
    return result;
}
