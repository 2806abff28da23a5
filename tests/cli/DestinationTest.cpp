// Where an edited image goes: the ROM, another file, a patch or nowhere.
#include "cli/CommandLine.h"
#include "cli/Destination.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/SameFile.h"
#include "tests/support/PatchAppliers.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>

#include <fcntl.h>
#include <unistd.h>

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
        {"another file through a link whose file is gone",
         [](auto& folder) {
             fs::create_symlink("made.gb", folder / "pointer.gb");
             return cli::Destination{.output = folder / "pointer.gb"};
         },
         {{"rom.gb", "original"}, {"made.gb", "result"}, {"pointer.gb", "result"}}},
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

// What a folder holds, its folders' too: each name with its bytes, or where
// a link points.
std::map<std::string, std::string> contents(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            found[name] = "a folder";
        } else {
            const Bytes bytes = testimages::readFile(entry.path());
            found[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return found;
}

// A folder "dir" holding rom.gb, read as the ROM, and a link to it each way.
struct RomFolder {
    testimages::TempFolder top;
    fs::path folder = top / "dir";
    fs::path rom = folder / "rom.gb";
    Bytes original = testimages::makeBytes('R');
    Bytes result = [this] {
        Bytes bytes = original;
        bytes[0x71B89] = 0x99;
        return bytes;
    }();
    rom::FileIdentity opened;

    RomFolder()
    {
        fs::create_directory(folder);
        testimages::writeFile(rom, original);
        fs::create_symlink("rom.gb", folder / "link.gb");
        fs::create_symlink(rom, folder / "absolute-link.gb");
        fs::create_hard_link(rom, folder / "hard.gb");
        opened = rom::loadFile(rom).identity;
    }
};

// Every spelling of the ROM, as --patch and as --output, is refused before
// anything is written: names are compared by the file they lead to.
TEST(Destination, aNameThatLeadsToTheRomIsAUsageError)
{
    RomFolder setup;
    const int held = ::open(setup.rom.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const std::pair<const char*, fs::path> spellings[] = {
        {"the same name", setup.rom},
        {"with ./", setup.folder / "." / "rom.gb"},
        {"through ..", setup.folder / ".." / "dir" / "rom.gb"},
        {"a relative link", setup.folder / "link.gb"},
        {"an absolute link", setup.folder / "absolute-link.gb"},
        {"a hard link", setup.folder / "hard.gb"},
        {"/proc/self/fd", "/proc/self/fd/" + std::to_string(held)},
    };
    const auto before = contents(setup.folder);
    for (const auto& [name, spelling] : spellings) {
        for (const bool asPatch : {true, false}) {
            SCOPED_TRACE(std::string(name) + (asPatch ? " as --patch" : " as --output"));
            cli::Destination destination;
            (asPatch ? destination.patch : destination.output) = spelling;
            destination.format = asPatch ? std::optional(cli::PatchFormat::Ips) : std::nullopt;
            EXPECT_THROW(cli::checkTargets(destination, setup.rom, setup.opened), cli::UsageError);
            EXPECT_THROW(cli::deliver(destination, setup.rom, setup.opened, setup.original, setup.result),
                         cli::UsageError);
            EXPECT_EQ(contents(setup.folder), before);
        }
    }
    ::close(held);
}

// A file the run reads besides the ROM (apply's edits) is written by no
// --output or --patch: found by the file read, and by what its name leads
// to now; the standard input by its file alone.
TEST(Destination, aFileTheRunReadsIsNoDestination)
{
    struct Case {
        const char* name;
        // Makes the file read from the folder's edits.json, and changes the
        // folder as another program might since; gives the --output to try.
        std::function<fs::path(const fs::path& folder, cli::ReadFile& read)> prepare;
    };
    const Case cases[] = {
        {"by its name",
         [](const fs::path& folder, cli::ReadFile& read) {
             read = {"the edits", folder / "edits.json", rom::locate(folder / "edits.json")};
             return folder / "." / "edits.json";
         }},
        {"renamed since it was read: the file read",
         [](const fs::path& folder, cli::ReadFile& read) {
             read = {"the edits", folder / "edits.json", rom::locate(folder / "edits.json")};
             fs::rename(folder / "edits.json", folder / "moved.json");
             return folder / "moved.json";
         }},
        {"another file at its name since: that one too",
         [](const fs::path& folder, cli::ReadFile& read) {
             read = {"the edits", folder / "edits.json", rom::locate(folder / "edits.json")};
             fs::rename(folder / "edits.json", folder / "moved.json");
             testimages::writeFile(folder / "edits.json", {'{', '}'});
             return folder / "edits.json";
         }},
        {"the standard input, by its file alone",
         [](const fs::path& folder, cli::ReadFile& read) {
             const int descriptor = ::open((folder / "edits.json").c_str(), O_RDONLY | O_CLOEXEC);
             read = {"the edits", std::nullopt, rom::locateOpened(descriptor)};
             ::close(descriptor);
             return folder / "link-to-edits.json";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RomFolder setup;
        testimages::writeFile(setup.folder / "edits.json", {'[', ']'});
        fs::create_symlink("edits.json", setup.folder / "link-to-edits.json");
        cli::ReadFile read;
        const fs::path output = c.prepare(setup.folder, read);
        const auto before = contents(setup.folder);
        for (const bool asPatch : {true, false}) {
            cli::Destination destination{.format = asPatch ? std::optional(cli::PatchFormat::Bps) : std::nullopt,
                                         .readFiles = {read}};
            (asPatch ? destination.patch : destination.output) = output;
            try {
                cli::deliver(destination, setup.rom, setup.opened, setup.original, setup.result);
                ADD_FAILURE() << "written";
            } catch (const cli::UsageError& refused) {
                EXPECT_EQ(refused.what(), std::string(asPatch ? "--patch " : "--output ") + output.string() +
                                              " leads to the edits");
            }
            EXPECT_EQ(contents(setup.folder), before);
        }
    }
    // A file read from no name and no regular file (a pipe) stops nothing.
    RomFolder setup;
    EXPECT_NO_THROW(cli::checkTargets({.output = setup.folder / "out.gb", .readFiles = {{"the edits"}}}, setup.rom,
                                      setup.opened));
}

// --output and --patch that lead to one file, existing or not yet.
TEST(Destination, anOutputAndAPatchThatLeadToOneFileAreAUsageError)
{
    RomFolder setup;
    testimages::writeFile(setup.folder / "old.gb", {1, 2, 3});
    fs::create_hard_link(setup.folder / "old.gb", setup.folder / "old-hard.gb");
    fs::create_symlink("new.gb", setup.folder / "new-link.gb");
    fs::create_directory(setup.folder / "sub");
    fs::create_symlink("..", setup.folder / "sub" / "up");
    const std::pair<const char*, const char*> pairs[] = {
        {"new.gb", "new.gb"},                 // neither exists yet
        {"new.gb", "new-link.gb"},            // a link whose file is not made yet
        {"new.gb", "sub/up/new.gb"},          // through a link to the folder
        {"old.gb", "./old.gb"},
        {"old.gb", "old-hard.gb"},
    };
    const auto before = contents(setup.folder);
    for (const auto& [output, patch] : pairs) {
        SCOPED_TRACE(std::string(output) + " and " + patch);
        const cli::Destination destination{.output = setup.folder / output, .patch = setup.folder / patch,
                                           .format = cli::PatchFormat::Bps};
        EXPECT_THROW(cli::deliver(destination, setup.rom, setup.opened, setup.original, setup.result), cli::UsageError);
        EXPECT_EQ(contents(setup.folder), before);
    }
    EXPECT_NO_THROW(cli::checkTargets({.output = setup.folder / "new.gb", .patch = setup.folder / "sub" / "new.gb"},
                                      setup.rom, setup.opened));
}

// The ROM written by another program since it was read (the same file, with
// another size and modification time), or replaced at its name: a patch
// named as the ROM is still refused.
TEST(Destination, aRomChangedSinceItWasReadIsStillTheRom)
{
    const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
        {"written in place",
         [](const fs::path& rom) {
             std::ofstream(rom, std::ios::binary | std::ios::app) << "more";
         }},
        {"replaced at its name",
         [](const fs::path& rom) {
             testimages::writeFile(rom.parent_path() / "other.gb", {4, 5, 6});
             fs::rename(rom.parent_path() / "other.gb", rom);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        RomFolder setup;
        fs::remove(setup.folder / "hard.gb");
        // A modification time apart from the read's, whatever the clock's step.
        fs::last_write_time(setup.rom, fs::last_write_time(setup.rom) + std::chrono::seconds(5));
        change(setup.rom);
        const Bytes changed = testimages::readFile(setup.rom);
        EXPECT_THROW(cli::deliver({.patch = setup.rom, .format = cli::PatchFormat::Ips}, setup.rom, setup.opened,
                                  setup.original, setup.result),
                     cli::UsageError);
        EXPECT_EQ(testimages::readFile(setup.rom), changed);
    }
}

// A file the window would refuse as not writable is refused in its words,
// before anything is written, unless the user allows it.
TEST(Destination, aFileMarkedReadOnlyIsRefusedUnlessAllowed)
{
    struct Case {
        const char* name;
        std::function<cli::Destination(const fs::path& folder)> destination;
        fs::path refused; // relative to the folder
        std::string reason;
    };
    const Case cases[] = {
        {"the ROM", [](auto&) { return cli::Destination{}; }, "rom.gb", "The file is read-only."},
        {"an existing --output", [](auto& folder) { return cli::Destination{.output = folder / "out.gb"}; }, "out.gb",
         "The file is read-only."},
        {"--output in a folder that takes no file",
         [](auto& folder) { return cli::Destination{.output = folder / "locked" / "out.gb"}; }, "locked/out.gb",
         "The file does not exist and its folder cannot be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RomFolder setup;
        fs::remove(setup.folder / "hard.gb");
        testimages::writeFile(setup.folder / "out.gb", {7});
        fs::create_directory(setup.folder / "locked");
        const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        fs::permissions(setup.rom, readOnly);
        fs::permissions(setup.folder / "out.gb", readOnly);
        fs::permissions(setup.folder / "locked", readOnly | fs::perms::owner_exec);
        // The ROM as read now: its links and bits, set above, changed its change time.
        setup.opened = rom::loadFile(setup.rom).identity;
        const cli::Destination destination = c.destination(setup.folder);
        const auto before = contents(setup.folder);
        const std::string name = (setup.folder / c.refused).string();
        try {
            cli::deliver(destination, setup.rom, setup.opened, setup.original, setup.result);
            ADD_FAILURE() << "written";
        } catch (const cli::NotWritable& refused) {
            EXPECT_EQ(refused.what(), "File is not writable: " + name + ": " + c.reason +
                                          (c.reason == "The file is read-only."
                                               ? " Give --allow-read-only to write it all the same."
                                               : ""));
        }
        EXPECT_EQ(contents(setup.folder), before);
        if (c.reason != "The file is read-only.") continue;
        cli::Destination allowed = destination;
        allowed.allowReadOnly = true;
        cli::deliver(allowed, setup.rom, setup.opened, setup.original, setup.result);
        EXPECT_EQ(testimages::readFile(setup.folder / c.refused), setup.result);
        // Its bits kept: it is still marked read-only.
        EXPECT_EQ(fs::status(setup.folder / c.refused).permissions(), readOnly);
    }
}

// Every file is checked before the first is written: a destination that
// cannot be written leaves no patch behind, and no file created for it.
TEST(Destination, aDestinationThatCannotBeWrittenLeavesNothing)
{
    const std::pair<const char*, const char*> outputs[] = {
        {"a device", "/dev/full"},
        {"a folder", "sub"},
        {"in a missing folder", "missing/out.gb"},
        {"under a file", "rom.gb/out.gb"},
    };
    for (const auto& [name, output] : outputs) {
        SCOPED_TRACE(name);
        RomFolder setup;
        fs::create_directory(setup.folder / "sub");
        const auto before = contents(setup.folder);
        const fs::path file = output[0] == '/' ? fs::path(output) : setup.folder / output;
        EXPECT_THROW(cli::deliver({.output = file, .patch = setup.folder / "p.ips"}, setup.rom, setup.opened,
                                  setup.original, setup.result),
                     rom::FileError);
        EXPECT_EQ(contents(setup.folder), before);
    }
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
