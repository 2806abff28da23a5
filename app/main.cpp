#include "StartUp.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {

void print(const QString& text, std::FILE* stream)
{
    if (!text.isEmpty()) std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // The application icon: one 64 x 64 image under the name "MAINICON".
    Q_INIT_RESOURCE(kelvane);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

    const app::CommandLine line = app::startUp(QApplication::arguments());
    print(line.standardOutput, stdout);
    print(line.standardError, stderr);
    if (line.exitCode) return *line.exitCode;

    const int result = QApplication::exec();
    app::shutDown();
    return result;
}
