#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // The application icon: one 64 x 64 image under the name "MAINICON".
    Q_INIT_RESOURCE(kelvane);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

    frmMain = new TfrmMain;
    frmAbout = new TfrmAbout(frmMain); // hidden until "About Kelvane"

    frmMain->show();
    const int result = QApplication::exec();
    delete frmMain; // frmAbout goes with it
    frmMain = nullptr;
    frmAbout = nullptr;
    return result;
}
