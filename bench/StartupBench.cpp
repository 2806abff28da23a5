// Start-up of the main window on the offscreen platform, beside a bare
// QMainWindow with a menu bar and a status bar of the same size.
#include "RatioReport.h"
#include "Unit1.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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

    bench::repeat(benchmark::RegisterBenchmark("main_window_start", startMainWindow)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);
    bench::repeat(benchmark::RegisterBenchmark("bare_window_start", startBareWindow, size)
        ->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1), 15);

    return bench::runAndPrintRatios({{"window_start", "main_window_start", "bare_window_start"}});
}
