// Where an edited image goes: the ROM, another file, a patch or nowhere.
#include "cli/CommandLine.h"
#include "cli/Destination.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "tests/support/PatchAppliers.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::function<cli::Destination(const testimages::TempFolder&)> destination;
    // The files the folder holds afterwards, each with what it must hold:
    // "original", "result", or a patch to apply to the original.
    std::vector<std::pair<std::string, std::string>> files;
};

TEST(Destination, writesWhereItIsTold)
{
    const Bytes original = testimages::makeBytes('R');
    Bytes result = original;
    result[0x71B89] = 0x99;
    result[0x71B8C] = 0x80;

    const Case cases[] = {
        {"the ROM by default", [](auto&) { return cli::Destination{}; }, {{"rom.gb", "result"}}},
        {"another file", [](auto& folder) { return cli::Destination{.output = folder / "out.gb"}; },
         {{"rom.gb", "original"}, {"out.gb", "result"}}},
        {"the ROM named another way", [](auto& folder) { return cli::Destination{.output = folder / "link.gb"}; },
         {{"rom.gb", "result"}}},
        {"an IPS patch", [](auto& folder) { return cli::Destination{.patch = folder / "hack.ips"}; },
         {{"rom.gb", "original"}, {"hack.ips", "ips"}}},
        {"a BPS patch, the extension in capitals", [](auto& folder) { return cli::Destination{.patch = folder / "hack.BPS"}; },
         {{"rom.gb", "original"}, {"hack.BPS", "bps"}}},
        {"--format over the extension",
         [](auto& folder) { return cli::Destination{.patch = folder / "hack.ips", .format = cli::PatchFormat::Bps}; },
         {{"rom.gb", "original"}, {"hack.ips", "bps"}}},
        {"another file and a patch",
         [](auto& folder) { return cli::Destination{.output = folder / "out.gb", .patch = folder / "p.bps"}; },
         {{"rom.gb", "original"}, {"out.gb", "result"}, {"p.bps", "bps"}}},
        {"nowhere", [](auto&) { return cli::Destination{.dryRun = true}; }, {{"rom.gb", "original"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimages::TempFolder folder;
        testimages::writeFile(folder / "rom.gb", original);
        fs::create_symlink("rom.gb", folder / "link.gb");
        const rom::FileIdentity opened = rom::loadFile(folder / "rom.gb").identity;

        cli::deliver(c.destination(folder), folder / "rom.gb", opened, original, result);

        std::size_t written = 0;
        for (const auto& [name, holds] : c.files) {
            const Bytes bytes = testimages::readFile(folder / name);
            const Bytes made = holds == "ips"   ? appliers::applyIps(original, bytes)
                               : holds == "bps" ? appliers::applyBps(original, bytes)
                                                : bytes;
            EXPECT_EQ(made, holds == "original" ? original : result) << name;
            ++written;
        }
        // Nothing else: what the case names (the ROM first) and the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), static_cast<std::ptrdiff_t>(written + 1));
    }
}

TEST(Destination, aPatchOverTheRomIsRefusedBeforeAnythingIsWritten)
{
    const testimages::TempFolder folder;
    const Bytes original = testimages::makeBytes('R');
    testimages::writeFile(folder / "rom.ips", original);
    const rom::FileIdentity opened = rom::loadFile(folder / "rom.ips").identity;
    Bytes result = original;
    result[0] ^= 1;
    EXPECT_THROW(cli::deliver({.output = folder / "out.gb", .patch = folder / "rom.ips"}, folder / "rom.ips", opened,
                              original, result),
                 rom::FileError);
    EXPECT_EQ(testimages::readFile(folder / "rom.ips"), original);
    EXPECT_FALSE(fs::exists(folder / "out.gb"));
}

TEST(Destination, refusesWhatItCannotDo)
{
    const cli::Destination refused[] = {
        {.format = cli::PatchFormat::Ips},
        {.output = "out.gb", .dryRun = true},
        {.patch = "p.ips", .dryRun = true},
        {.patch = "hack.patch"},
        {.patch = "hack"},
    };
    for (const auto& destination : refused) EXPECT_THROW(cli::checkDestination(destination), cli::UsageError);
    EXPECT_NO_THROW(cli::checkDestination({.patch = "hack.patch", .format = cli::PatchFormat::Ips}));

    EXPECT_EQ(cli::parsePatchFormat("IPS"), cli::PatchFormat::Ips);
    EXPECT_EQ(cli::parsePatchFormat("bps"), cli::PatchFormat::Bps);
    EXPECT_THROW(cli::parsePatchFormat("ups"), cli::UsageError);
}

} // namespace
