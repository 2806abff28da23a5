#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace app {

namespace {

// The exit code of a command line we cannot follow, as other command-line
// programs use it.
constexpr int kUsageError = 2;

CommandLine usageError(const QString& program, const QString& why)
{
    CommandLine wrong;
    wrong.exitCode = kUsageError;
    wrong.standardError = QStringLiteral("%1: %2\nUsage: %1 [FILE]\nTry '%1 --help' for more information.\n")
                              .arg(program, why);
    return wrong;
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments)
{
    const QString program = arguments.isEmpty() ? QStringLiteral("kelvane") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edit the in-game trades of Pok\u00e9mon Red, Blue and Yellow ROMs."));
    const auto help = parser.addHelpOption();
    const auto version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The ROM to open, as \"Open ROM...\" would."),
                                 QStringLiteral("[FILE]"));

    if (!parser.parse(arguments)) return usageError(program, parser.errorText());

    CommandLine line;
    // --help-all comes with --help; Qt's own options are not ours to list.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.exitCode = 0;
        line.standardOutput = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.exitCode = 0;
        line.standardOutput = QStringLiteral("Kelvane " KELVANE_VERSION "\n");
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return usageError(program, QStringLiteral("one ROM at a time, %1 were named.").arg(files.size()));
    if (!files.isEmpty()) line.file = files.first();
    return line;
}

} // namespace app
