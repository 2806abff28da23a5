// Start-up of the main window on the offscreen platform, beside a bare
// QMainWindow with a menu bar and a status bar of the same size: creating and
// showing the window, and creating, showing and opening a ROM through the
// open command. And the selection of a trade with the Game Preview open,
// beside the same selection without it.
#include "bench/RatioReport.h"
#include "core/RomImage.h"
#include "files/RomImageFile.h"
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Answers the open dialog with one file and every message box with OK or Yes.
class OpenThisFile final : public ui::Prompts {
public:
    explicit OpenThisFile(QString file) : file_(std::move(file)) {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void information(QWidget*, const QString&, const QString&) override {}
    ErrorChoice error(QWidget*, const QString&, const QString&) override { return ErrorChoice::Ok; }
    void refusal(QWidget*, const QString&, const QString&) override {}
    bool question(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> openFile(QWidget*, const ui::OpenFileRequest&) override { return file_; }
    void showModal(QDialog&) override {}

private:
    QString file_;
};

// An image of the English Red from its facts, a trade in every record.
QString writeSyntheticRom(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("red.gb"));
    rom::saveImage(rom::RomImage(facts::makeImage(facts::find("en red 1.0"))), path.toStdString());
    return path;
}

// The same with the game's tables: names, pictures, font and texts.
QString writeGameRom(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("game.gb"));
    rom::saveImage(rom::RomImage(facts::makeGameImage(facts::find("en red 1.0")).bytes), path.toStdString());
    return path;
}

// The offscreen platform warns at every show that it cannot pass size hints
// on; that is expected here and would bury the figures.
QtMessageHandler defaultHandler = nullptr;

void quietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    defaultHandler(type, context, message);
}

// Shows the window and lets Qt handle the expose and the first paint, the
// point at which the user sees it.
void showAndPaint(QMainWindow& window)
{
    window.show();
    QCoreApplication::processEvents();
}

void startMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = std::make_unique<TfrmMain>();
        showAndPaint(*window);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// What the user waits for from launch to a ROM on screen.
void startMainWindowAndOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = std::make_unique<TfrmMain>();
        showAndPaint(*window);
        window->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

std::unique_ptr<QMainWindow> makeBareWindow(QSize size)
{
    auto window = std::make_unique<QMainWindow>();
    window->menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open..."));
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    window->resize(size);
    return window;
}

// The bare window takes the main window's size, so that the two paint the
// same number of pixels and differ only in what they hold.
void startBareWindow(benchmark::State& state, QSize size)
{
    for (auto _ : state) {
        auto window = makeBareWindow(size);
        showAndPaint(*window);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// The user stepping through the locations, each shown and painted: the
// preview, when open, draws the trade's pictures and texts afresh.
void selectTrade(benchmark::State& state, QString file, bool withPreview)
{
    TfrmMain window;
    showAndPaint(window);
    window.openRom(file.toStdString());
    if (withPreview) window.findChild<QAction*>(QStringLiteral("mnuGamePreview"))->trigger();
    QCoreApplication::processEvents();
    auto* locations = window.findChild<QListWidget*>(QStringLiteral("lstLocation"));
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % locations->count();
        locations->setCurrentRow(row);
        QCoreApplication::processEvents();
    }
}

QSize mainWindowSize()
{
    TfrmMain window;
    showAndPaint(window);
    return window.size();
}

} // namespace

int main(int argc, char** argv)
{
    bench::initialize(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    defaultHandler = qInstallMessageHandler(quietSizeHints);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The first window of a process loads fonts and styles; that is paid
    // here, once, for both.
    const QSize size = mainWindowSize();
    showAndPaint(*makeBareWindow(size));

    const QTemporaryDir folder;
    OpenThisFile prompts(writeSyntheticRom(folder));
    ui::setPrompts(&prompts);

    bench::repeat(benchmark::RegisterBenchmark("main_window_start", startMainWindow)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);
    bench::repeat(benchmark::RegisterBenchmark("bare_window_start", startBareWindow, size)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);

    bench::repeat(benchmark::RegisterBenchmark("main_window_start_and_open", startMainWindowAndOpen)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);

    const QString gameRom = writeGameRom(folder);
    bench::repeat(benchmark::RegisterBenchmark("select_trade_with_preview", selectTrade, gameRom, true)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);
    bench::repeat(benchmark::RegisterBenchmark("select_trade", selectTrade, gameRom, false)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);

    const int result = bench::runAndPrintRatios({
        {"window_start", "main_window_start", "bare_window_start"},
        {"window_start_and_open", "main_window_start_and_open", "bare_window_start"},
        {"select_trade_with_preview", "select_trade_with_preview", "select_trade"},
    });
    ui::setPrompts(nullptr);
    return result;
}
