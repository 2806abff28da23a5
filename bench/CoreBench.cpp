// Speed (and, for loading, memory) of the ROM core, each figure beside a
// baseline measured in the same run: loading against a plain read of the
// file, the durable save against a plain write + fsync + rename, and showing
// or saving a trade against a raw copy of the record's bytes; the game's
// view of a trade (its scene) against showing the trade, and an open that
// shows the game's view against a load.
#include "bench/HeapCounter.h"
#include "bench/RatioReport.h"
#include "core/FrontPicture.h"
#include "core/GameTables.h"
#include "core/OpenedGame.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeEdit.h"
#include "core/TradeRecords.h"
#include "core/TradeScene.h"
#include "core/TradeTexts.h"
#include "files/OpenedRomFile.h"
#include "files/RomImageFile.h"
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kOneMiB = 1 << 20;

[[noreturn]] void failed(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

enum class Names { Terminated, Unterminated };

// An image of the release from its facts, `size` bytes long. With
// unterminated names no terminator follows the table at all: a reader not
// bounded by the box would run on to the end of the image.
std::vector<std::uint8_t> makeImageBytes(std::size_t size, const std::string& label, Names names = Names::Terminated)
{
    const facts::ReleaseFacts& facts = facts::find(label);
    std::vector<std::uint8_t> bytes = facts::makeImage(facts, size);
    if (names == Names::Unterminated) {
        std::replace(bytes.begin() + facts.tableOffset, bytes.end(), rom::kTerminator, std::uint8_t{0x80});
    }
    if (rom::identifyRelease(rom::RomImage(bytes)) != &facts::release(facts)) {
        throw std::logic_error("the bench image names another release");
    }
    return bytes;
}

// The folder the benchmarks read and write in, inside the current folder so
// that fsync meets the disk the build lives on. Removed at the end.
class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (fs::current_path() / "kelvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) failed("mkdtemp");
        path_ = pattern;
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

void writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) failed("write");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

// Baseline of the load: what any program does to get a file into memory.
std::vector<std::uint8_t> plainRead(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failed("open");
    struct stat info {};
    if (::fstat(fd, &info) != 0) failed("fstat");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) failed("read");
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

// Baseline of the durable save: a new file beside the target, written,
// synced and renamed over it.
void plainSave(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    const fs::path temporary = file.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failed("open");
    writeAll(fd, bytes);
    if (::fsync(fd) != 0) failed("fsync");
    if (::close(fd) != 0) failed("close");
    if (::rename(temporary.c_str(), file.c_str()) != 0) failed("rename");
}

// The plain save plus an fsync of the folder, which makes the rename itself
// durable. Shows how much of the durable save's extra time is that one call.
void plainSaveSyncingFolder(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    plainSave(file, bytes);
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) failed("open folder");
    if (::fsync(folder) != 0) failed("fsync folder");
    ::close(folder);
}

// The most heap one call of `operation` holds at once.
template <typename Operation>
double heapPeakOf(Operation operation)
{
    const std::size_t before = bench::heapInUse();
    bench::resetHeapPeak();
    operation();
    return static_cast<double>(bench::heapPeak() - before);
}

benchmark::Counter heapCounter(double bytes)
{
    return benchmark::Counter(bytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void loadAndIdentify(benchmark::State& state, const fs::path& file)
{
    const auto load = [&] {
        rom::RomImage image;
        rom::loadImage(image, file);
        benchmark::DoNotOptimize(rom::identifyRelease(image));
    };
    for (auto _ : state) load();
    state.counters["heap_peak"] = heapCounter(heapPeakOf(load));
}

void readPlainly(benchmark::State& state, const fs::path& file)
{
    const auto read = [&] { benchmark::DoNotOptimize(plainRead(file).data()); };
    for (auto _ : state) read();
    state.counters["heap_peak"] = heapCounter(heapPeakOf(read));
}

// Times `measured` only, each run of it preceded by an untimed run of
// `before`. An fsync's cost depends on what the disk did just before, so the
// saves and their baselines all follow the same untimed save.
template <typename Measured, typename Before>
void timeAfter(benchmark::State& state, Measured measured, Before before)
{
    for (auto _ : state) {
        state.PauseTiming();
        before();
        state.ResumeTiming();
        measured();
    }
}

// What the core does when a face shows a location: select the row, then the
// trade as shown (both species' rows, the name as the box shows it). The
// rows are taken in turn so that every record is shown.
// Every species' front picture of an image holding the game's tables,
// decoded as the Game Preview and `kelvane-trades species` decode them.
void decodeFrontPictures(benchmark::State& state, const rom::RomImage& image, const rom::Release* release)
{
    const rom::GameTables tables = rom::findGameTables(image, *release);
    for (auto _ : state) {
        for (int code = 1; code < 256; ++code) {
            const auto picture = rom::frontPicture(image, tables, std::uint8_t(code));
            benchmark::DoNotOptimize(picture.has_value());
        }
    }
}

// The five texts of the first trade's dialog set, read and turned into text.
void readTradeTexts(benchmark::State& state, const rom::RomImage& image, const rom::Release* release)
{
    const rom::GameTables tables = rom::findGameTables(image, *release);
    const rom::Offset record = rom::recordOffset(*release, rom::tradeLocations(release->game).front());
    const rom::TradeSpecies species = rom::readTradeSpecies(image, record);
    for (auto _ : state) {
        for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
            const auto text = rom::readTradeText(image, tables, 0, rom::TradeTextKind(kind), species.given.value_or(0),
                                                 species.offered.value_or(0));
            if (text) benchmark::DoNotOptimize(rom::textOf(*release, *text).data());
        }
    }
}

// The game's view of the first trade as every face shows it: both pictures
// in their boxes, the three options named, the five texts read, laid out
// and drawn. The game's tables and names are found and read once, before.
void composeScene(benchmark::State& state, const rom::OpenedGame& game)
{
    const rom::Offset record = rom::recordOffset(*game.release(), rom::tradeLocations(game.release()->game).front());
    const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), record);
    (void)game.gameName(0);
    for (auto _ : state) {
        const rom::TradeScene scene = rom::composeTradeScene(game, record, shown, shown);
        benchmark::DoNotOptimize(scene.texts.back().boxes.has_value());
    }
}

// A file opened as a face opens it, and the game's view of its first trade
// composed: the load, the open decision, the tables found, the names read.
void openAndCompose(benchmark::State& state, const fs::path& file)
{
    for (auto _ : state) {
        const rom::OpenedRomFile opened(file);
        const rom::OpenedGame& game = opened.game();
        const rom::Offset record =
            rom::recordOffset(*game.release(), rom::tradeLocations(game.release()->game).front());
        const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), record);
        const rom::TradeScene scene = rom::composeTradeScene(game, record, shown, shown);
        benchmark::DoNotOptimize(scene.texts.back().boxes.has_value());
    }
}

void showTrade(benchmark::State& state, const rom::RomImage& image, const rom::Release* release)
{
    const auto rows = static_cast<int>(rom::tradeLocations(release->game).size());
    rom::Offset offset = 0;
    int row = 0;
    for (auto _ : state) {
        offset = rom::selectLocation(*release, row, offset);
        rom::TradeView trade = rom::viewTrade(image, *release, offset);
        benchmark::DoNotOptimize(trade.givenRow);
        benchmark::DoNotOptimize(trade.offeredRow);
        benchmark::DoNotOptimize(trade.name.data());
        row = (row + 1) % rows;
    }
}

// Baseline of showing: copying the record's bytes out of the image.
void copyRecordOut(benchmark::State& state, const rom::RomImage& image, const rom::Release* release)
{
    const auto locations = rom::tradeLocations(release->game);
    std::vector<std::uint8_t> record(std::size_t(release->layout.recordSize));
    std::size_t row = 0;
    for (auto _ : state) {
        std::memcpy(record.data(), image.bytes().data() + rom::recordOffset(*release, locations[row]), record.size());
        benchmark::DoNotOptimize(record.data());
        benchmark::ClobberMemory();
        row = (row + 1) % locations.size();
    }
}

// What the save command does before writing the file: the edit of the
// trade as shown into the species picked and the name typed, written into
// the image.
void saveTrade(benchmark::State& state, rom::RomImage image, const rom::Release* release, std::string typed)
{
    const auto locations = rom::tradeLocations(release->game);
    std::size_t row = 0;
    for (auto _ : state) {
        const rom::Offset record = rom::recordOffset(*release, locations[row]);
        const rom::TradeView shown{1, 2, "AB"};
        const rom::TradeEdit edit(*release, image, record, shown, {122, 25, typed});
        edit.apply(image);
        benchmark::DoNotOptimize(edit.writes().data());
        row = (row + 1) % locations.size();
    }
    benchmark::DoNotOptimize(image.bytes().data());
}

// Baseline of saving a trade: copying the written bytes into a buffer.
void copyRecordIn(benchmark::State& state, const rom::RomImage& image, const rom::Release* release)
{
    const auto locations = rom::tradeLocations(release->game);
    std::vector<std::uint8_t> bytes(image.bytes().begin(), image.bytes().end());
    std::vector<std::uint8_t> record(std::size_t(rom::kNicknameByte + release->layout.nameWritten));
    benchmark::DoNotOptimize(record.data());
    std::size_t row = 0;
    for (auto _ : state) {
        std::memcpy(bytes.data() + rom::recordOffset(*release, locations[row]), record.data(), record.size());
        benchmark::ClobberMemory();
        row = (row + 1) % locations.size();
    }
}

// Loads take micro- to milliseconds, saves milliseconds that scatter widely
// with fsync, trades nanoseconds.
void asLoad(benchmark::internal::Benchmark* benchmark)
{
    bench::repeat(benchmark->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.05), 15);
}

void asSave(benchmark::internal::Benchmark* benchmark)
{
    bench::repeat(benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.1), 20);
}

void asTrade(benchmark::internal::Benchmark* benchmark) { bench::repeat(benchmark->MinTime(0.05), 10); }

} // namespace

int main(int argc, char** argv)
{
    // glibc raises its mmap threshold after each large free, so whether an
    // image gets fresh pages or reused heap would depend on what ran before.
    // Pinned at its default, every image is fresh memory, as for the
    // program's own opens.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    bench::initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    try {
        const BenchFolder folder;
        struct Size {
            std::string name;
            std::vector<std::uint8_t> bytes;
        };
        const std::vector<Size> sizes{{"1MiB", makeImageBytes(kOneMiB, "en red 1.0")},
                                      {"8MiB", makeImageBytes(8 * kOneMiB, "en red 1.0")}};

        for (const Size& size : sizes) {
            const fs::path image = folder / ("image-" + size.name + ".gb");
            plainSave(image, size.bytes);
            // Both read the same file, which stays in the page cache: the
            // figures compare the work done in memory.
            asLoad(benchmark::RegisterBenchmark(("load/" + size.name).c_str(), loadAndIdentify, image));
            asLoad(benchmark::RegisterBenchmark(("plain_read/" + size.name).c_str(), readPlainly, image));

            // Every timed save follows the same untimed one.
            const auto before = [&bytes = size.bytes, file = folder / ("before-" + size.name + ".gb")] {
                plainSave(file, bytes);
            };
            const auto addSave = [&](const std::string& name, auto save) {
                asSave(benchmark::RegisterBenchmark((name + "/" + size.name).c_str(),
                                                    timeAfter<decltype(save), decltype(before)>, save, before));
            };
            addSave("save", [image = rom::RomImage(size.bytes), file = folder / ("saved-" + size.name + ".gb")] {
                rom::saveImage(image, file);
            });
            addSave("plain_save", [&bytes = size.bytes, file = folder / ("plain-" + size.name + ".gb")] {
                plainSave(file, bytes);
            });
            addSave("plain_save_folder_synced", [&bytes = size.bytes, file = folder / ("synced-" + size.name + ".gb")] {
                plainSaveSyncingFolder(file, bytes);
            });
        }

        const rom::Release* english = &facts::release("en red 1.0");
        const rom::Release* french = &facts::release("fr red 1.0");
        const rom::RomImage trades(sizes.front().bytes);
        const rom::RomImage frenchTrades(makeImageBytes(kOneMiB, "fr red 1.0"));
        const rom::RomImage unterminated(makeImageBytes(kOneMiB, "en red 1.0", Names::Unterminated));
        asTrade(benchmark::RegisterBenchmark("show_trade", showTrade, std::cref(trades), english));
        asTrade(benchmark::RegisterBenchmark("show_trade_unterminated", showTrade, std::cref(unterminated), english));
        asTrade(benchmark::RegisterBenchmark("show_trade_french", showTrade, std::cref(frenchTrades), french));
        asTrade(benchmark::RegisterBenchmark("copy_record_out", copyRecordOut, std::cref(trades), english));
        asTrade(benchmark::RegisterBenchmark("save_trade", saveTrade, trades, english, "  Mr Mime"));
        asTrade(benchmark::RegisterBenchmark("save_trade_french", saveTrade, frenchTrades, french, "  J\u00fcrgen"));
        asTrade(benchmark::RegisterBenchmark("copy_record_in", copyRecordIn, std::cref(trades), english));
        const rom::RomImage gameImage(facts::makeGameImage(facts::find("en red 1.0")).bytes);
        asTrade(benchmark::RegisterBenchmark("front_pictures", decodeFrontPictures, std::cref(gameImage), english));
        asTrade(benchmark::RegisterBenchmark("trade_texts", readTradeTexts, std::cref(gameImage), english));
        const rom::OpenedGame openedGame(gameImage);
        asTrade(benchmark::RegisterBenchmark("compose_trade_scene", composeScene, std::cref(openedGame)));
        const fs::path gameFile = folder / "game-1MiB.gb";
        plainSave(gameFile, gameImage.bytes());
        asLoad(benchmark::RegisterBenchmark("open_and_compose/1MiB", openAndCompose, gameFile));
        asLoad(benchmark::RegisterBenchmark("load/game-1MiB", loadAndIdentify, gameFile));

        return bench::runAndPrintRatios({
            {"load_1MiB", "load/1MiB", "plain_read/1MiB"},
            {"load_8MiB", "load/8MiB", "plain_read/8MiB"},
            {"load_heap_8MiB", "load/8MiB", "plain_read/8MiB", "heap_peak"},
            {"load_8MiB_over_1MiB", "load/8MiB", "load/1MiB"},
            {"plain_read_8MiB_over_1MiB", "plain_read/8MiB", "plain_read/1MiB"},
            {"save_1MiB", "save/1MiB", "plain_save/1MiB"},
            {"save_8MiB", "save/8MiB", "plain_save/8MiB"},
            {"save_1MiB_vs_folder_synced", "save/1MiB", "plain_save_folder_synced/1MiB"},
            {"save_8MiB_vs_folder_synced", "save/8MiB", "plain_save_folder_synced/8MiB"},
            {"save_8MiB_over_1MiB", "save/8MiB", "save/1MiB"},
            {"plain_save_8MiB_over_1MiB", "plain_save/8MiB", "plain_save/1MiB"},
            {"show_trade_vs_record_copy", "show_trade", "copy_record_out"},
            {"show_unterminated_vs_terminated", "show_trade_unterminated", "show_trade"},
            {"show_french_vs_english", "show_trade_french", "show_trade"},
            {"save_trade_vs_record_copy", "save_trade", "copy_record_in"},
            {"save_french_vs_english", "save_trade_french", "save_trade"},
            {"front_pictures_vs_show_trade", "front_pictures", "show_trade"},
            {"trade_texts_vs_show_trade", "trade_texts", "show_trade"},
            {"compose_trade_scene_vs_show_trade", "compose_trade_scene", "show_trade"},
            {"compose_trade_scene_vs_trade_texts", "compose_trade_scene", "trade_texts"},
            {"open_and_compose_vs_load_1MiB", "open_and_compose/1MiB", "load/game-1MiB"},
        });
    } catch (const std::exception& error) {
        std::cerr << "benchmark failed: " << error.what() << '\n';
        return 1;
    }
}
