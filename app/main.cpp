#include "app/StartUp.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    // Read before the application object: help, the version and a wrong
    // command line need no display.
    const app::CommandLine line = app::readCommandLine(std::vector<std::string>(argv, argv + argc));
    std::fputs(line.standardOutput.c_str(), stdout);
    std::fputs(line.standardError.c_str(), stderr);
    if (line.exitCode) return *line.exitCode;

    // Qt reads its options only before "--": a file named like one ("-reverse")
    // stays a file.
    int qtArgc = std::min(line.qtArgumentCount, argc);
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);

    // The application icon: one 64 x 64 image under the name "MAINICON".
    Q_INIT_RESOURCE(kelvane);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication application(qtArgc, qtArgv.data());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

    app::startUp(line);
    const int result = QApplication::exec();
    app::shutDown();
    return result;
}
