// species --pictures DIR, where the pictures go: a name that leads to the
// ROM, out of DIR or to anything but a regular file refused before any
// picture is written; a run that fails leaves DIR as it was; a name another
// program takes while the pictures are written is not written through.
#include "tests/cli/ProgramRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

#include "cli/Commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using clitest::Ending;
using clitest::runProgram;

const std::string kHint = "Try 'kelvane-trades --help' for more information.\n";

// A file's bytes as a comparison shows them: as they are when short, else
// their size and an FNV-1a hash, so that a failure prints a line, not a ROM.
std::string heldBytes(const Bytes& bytes)
{
    if (bytes.size() <= 64) return std::string(bytes.begin(), bytes.end());
    std::uint64_t hash = 14695981039346656037u;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211u;
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(hash);
}

// What a folder holds, its folders' too, without opening anything but
// regular files (a named pipe opened would wait): each name with its bytes,
// where a link points, or its kind.
std::map<std::string, std::string> contents(const fs::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(status)) {
            found[name] = heldBytes(testimages::readFile(entry.path()));
        } else {
            found[name] = fs::is_directory(status) ? "a folder" : "neither a file nor a folder";
        }
    }
    return found;
}

// A game image, whose every species has a front picture: the run writes 151.
const Bytes& gameImage()
{
    static const Bytes bytes = facts::makeGameImage(facts::find("en red 1.0")).bytes;
    return bytes;
}

// A file that starts as every PNG does.
bool isPng(const fs::path& file)
{
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes bytes = testimages::readFile(file);
    return bytes.size() > signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Where a run happens: top/dir, the working folder, holds the ROM and the
// pictures' folder pics; top/outside holds a file no run may touch.
struct RunFolders {
    testimages::TempFolder top;
    fs::path dir = top / "dir";
    fs::path outside = top / "outside";
    fs::path pics = dir / "pics";
    fs::path victim = outside / "victim.txt";
    fs::path rom = dir / "rom.gb";

    RunFolders()
    {
        fs::create_directories(pics);
        fs::create_directory(outside);
        testimages::writeFile(victim, Bytes{'k', 'e', 'e', 'p'});
        testimages::writeFile(rom, gameImage());
    }
};

// A name in DIR that holds something a picture must not be written through,
// or its own picture to be replaced.
struct NameCase {
    std::string name;
    // Makes what the name holds; false where this machine cannot (the reason
    // in `why`).
    std::function<bool(RunFolders&, std::string& why)> prepare;
    std::vector<std::string> arguments; // from the working folder top/dir
    int status;
    std::string err;
};

const std::vector<std::string> kIntoPics = {"species", "rom.gb", "--pictures", "pics"};

// The usage error for the picture `name` in the folder `dir`, which `is`.
std::string refusal(const std::string& dir, const std::string& name, const std::string& is)
{
    return "kelvane-trades: --pictures " + dir + ": " + name + " " + is + "\n" + kHint;
}
const std::string kLeadsToRom = "leads to the ROM, which species only reads";
std::string noFile(const std::string& kind) { return "is " + kind + "; a picture replaces only a regular file"; }

const NameCase kNameCases[] = {
    {"a hard link of the ROM",
     [](RunFolders& s, std::string&) {
         fs::create_hard_link(s.rom, s.pics / "025-pikachu.png");
         return true;
     },
     kIntoPics, 2, refusal("pics", "025-pikachu.png", kLeadsToRom)},
    {"a symbolic link to the ROM",
     [](RunFolders& s, std::string&) {
         fs::create_symlink("../rom.gb", s.pics / "004-charmander.png");
         return true;
     },
     kIntoPics, 2, refusal("pics", "004-charmander.png", kLeadsToRom)},
    {"the ROM named as a picture, in the pictures' folder",
     [](RunFolders& s, std::string&) {
         fs::rename(s.rom, s.dir / "001-bulbasaur.png");
         return true;
     },
     {"species", "001-bulbasaur.png", "--pictures", "."}, 2,
     refusal(".", "001-bulbasaur.png", kLeadsToRom)},
    {"a symbolic link to a file outside",
     [](RunFolders& s, std::string&) {
         fs::create_symlink(s.victim, s.pics / "001-bulbasaur.png");
         return true;
     },
     kIntoPics, 2,
     refusal("pics", "001-bulbasaur.png", noFile("a symbolic link"))},
    {"a link that leads nowhere",
     [](RunFolders& s, std::string&) {
         fs::create_symlink("../../outside/made.png", s.pics / "007-squirtle.png");
         return true;
     },
     kIntoPics, 2,
     refusal("pics", "007-squirtle.png", noFile("a symbolic link"))},
    {"a named pipe",
     [](RunFolders& s, std::string& why) {
         if (::mkfifo((s.pics / "006-charizard.png").c_str(), 0600) == 0) return true;
         why = "cannot make a named pipe here (" + std::string(std::strerror(errno)) + ")";
         return false;
     },
     kIntoPics, 2,
     refusal("pics", "006-charizard.png", noFile("a named pipe"))},
    {"a device",
     [](RunFolders& s, std::string& why) {
         if (::mknod((s.pics / "151-mew.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) return true;
         why = "cannot make a device here (" + std::string(std::strerror(errno)) + ")";
         return false;
     },
     kIntoPics, 2, refusal("pics", "151-mew.png", noFile("a device"))},
    {"a folder where a picture goes",
     [](RunFolders& s, std::string&) { return fs::create_directory(s.pics / "150-mewtwo.png"); }, kIntoPics, 2,
     refusal("pics", "150-mewtwo.png", noFile("a folder"))},
    // A picture there before, with a second name outside: a new file takes
    // its name, so the outside name keeps what it held.
    {"a picture with a hard link outside is replaced, not written through",
     [](RunFolders& s, std::string&) {
         testimages::writeFile(s.pics / "001-bulbasaur.png", Bytes{'o', 'l', 'd'});
         fs::create_hard_link(s.pics / "001-bulbasaur.png", s.outside / "second-name.png");
         return true;
     },
     kIntoPics, 0, ""},
};

// Runs the program, or says that it did not end in time.
std::optional<Ending> runBounded(const std::vector<std::string>& arguments, const fs::path& folder,
                                 const clitest::Setting& setting = {})
{
    try {
        return runProgram(arguments, folder, setting);
    } catch (const std::runtime_error& hang) {
        ADD_FAILURE() << hang.what();
        return std::nullopt;
    }
}

// Every row runs to its end (a bounded wait), and leaves the ROM and the file
// outside byte for byte as they were, and nothing new outside DIR; a refused
// row writes nothing at all.
TEST(SpeciesPictures, aNameThatIsNotAPictureOfItsOwnIsNeverWrittenThrough)
{
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.name);
        RunFolders setup;
        std::string why;
        if (!c.prepare(setup, why)) {
            std::printf("[  SKIPPED ] row '%s': %s\n", c.name.c_str(), why.c_str());
            continue;
        }
        const auto before = contents(setup.top.path());
        const auto outsideBefore = contents(setup.outside);
        const auto ending = runBounded(c.arguments, setup.dir);
        if (!ending) continue;
        EXPECT_EQ(ending->status, c.status);
        EXPECT_EQ(ending->err, c.err);
        EXPECT_EQ(contents(setup.outside), outsideBefore);
        const std::string romName = c.arguments[1];
        EXPECT_EQ(testimages::readFile(setup.dir / romName), gameImage());
        if (c.status != 0) {
            EXPECT_EQ(ending->out, "");
            EXPECT_EQ(contents(setup.top.path()), before);
            continue;
        }
        // Only the pictures' folder changed: 151 pictures, and nothing else.
        auto after = contents(setup.top.path());
        auto unchanged = before;
        std::size_t pictures = 0;
        for (const auto& [name, held] : after) {
            if (!name.starts_with("dir/pics/")) continue;
            EXPECT_TRUE(isPng(setup.top / name)) << name;
            ++pictures;
            unchanged.erase(name);
        }
        std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("dir/pics/"); });
        EXPECT_EQ(pictures, std::size_t{151});
        EXPECT_EQ(after, unchanged);
    }
}

// ---- A run that fails leaves the folder as it was ----

// What a run that fails must leave: its status, the start and end of its one
// line (the picture it stopped at lies between), and the folders as before.
struct FailedRun {
    std::string name;
    std::string pictures;                   // DIR, from top/dir
    bool folderThere;                       // DIR there before, with an old picture in it
    clitest::Setting setting;
    std::string errStart, errEnd;
};

const FailedRun kFailedRuns[] = {
    {"a standard output that cannot be written, the folder made for the run", "pics/made/here", false,
     {.output = "/dev/full"}, "kelvane-trades: Cannot write the standard output, so nothing was written.\n", ""},
    {"a standard output that cannot be written, the folder there", "pics", true, {.output = "/dev/full"},
     "kelvane-trades: Cannot write the standard output, so nothing was written.\n", ""},
    // A limit of 512 bytes stops a picture half-way, after smaller ones.
    {"a file-size limit, the folder made for the run", "pics/made", false, {.fileSizeLimit = 1},
     "kelvane-trades: Cannot write file pics/made/", ": File too large.\n"},
    {"a file-size limit, the folder there", "pics", true, {.fileSizeLimit = 1},
     "kelvane-trades: Cannot write file pics/", ": File too large.\n"},
};

void expectFailedRun(const FailedRun& run, const Ending& ending)
{
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(ending.out, "");
    EXPECT_TRUE(ending.err.starts_with(run.errStart) && ending.err.ends_with(run.errEnd) &&
                ending.err.size() >= run.errStart.size() + run.errEnd.size())
        << ending.err;
}

TEST(SpeciesPictures, aRunThatFailsLeavesTheFolderAsItWas)
{
    for (const FailedRun& run : kFailedRuns) {
        SCOPED_TRACE(run.name);
        RunFolders setup;
        fs::remove(setup.pics);
        if (run.folderThere) {
            fs::create_directories(setup.dir / run.pictures);
            testimages::writeFile(setup.dir / run.pictures / "001-bulbasaur.png", Bytes{'o', 'l', 'd'});
        }
        const auto before = contents(setup.top.path());
        clitest::Setting setting = run.setting;
        setting.workingFolder = setup.dir;
        const auto ending = runBounded({"species", "rom.gb", "--pictures", run.pictures}, setup.dir, setting);
        if (!ending) continue;
        expectFailedRun(run, *ending);
        EXPECT_EQ(contents(setup.top.path()), before);
    }
}

// A full disk: a small tmpfs of its own, mounted in a child in a mount
// namespace of its own (a user namespace too where the test is no root), on
// top/dir/disk. The child runs the program and reports, as JSON, how it
// ended and what the disk held before and after, since only the child sees
// that disk.
constexpr int kNoNamespace = 77;

bool enterOwnMountNamespace(std::string& why)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = "user and mount namespaces are not available here (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = "cannot keep mounts to a namespace of their own (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    return true;
}

nlohmann::json hexContents(const fs::path& folder)
{
    nlohmann::json found = nlohmann::json::object();
    for (const auto& [name, bytes] : contents(folder)) {
        std::string hex;
        for (const unsigned char c : bytes) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            hex += two;
        }
        found[name] = hex;
    }
    return found;
}

TEST(SpeciesPictures, aFullDiskLeavesTheFolderAsItWas)
{
    const FailedRun runs[] = {
        {"the folder made for the run", "disk/made/pics", false, {},
         "kelvane-trades: Cannot write file disk/made/pics/", ": No space left on device.\n"},
        {"the folder there", "disk/pics", true, {}, "kelvane-trades: Cannot write file disk/pics/",
         ": No space left on device.\n"},
    };
    for (const FailedRun& run : runs) {
        SCOPED_TRACE(run.name);
        RunFolders setup;
        const fs::path disk = setup.dir / "disk";
        fs::create_directory(disk);
        const auto child = testchild::runChild([&] {
            std::string why;
            if (!enterOwnMountNamespace(why)) {
                std::printf("%s", why.c_str());
                return kNoNamespace;
            }
            // 64 KiB: sixteen pages, and each picture takes one.
            if (::mount("kelvane-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
                std::printf("cannot mount a tmpfs here (%s)", std::strerror(errno));
                return kNoNamespace;
            }
            if (run.folderThere) {
                fs::create_directories(setup.dir / run.pictures);
                testimages::writeFile(setup.dir / run.pictures / "001-bulbasaur.png", Bytes{'o', 'l', 'd'});
            }
            nlohmann::json report;
            report["before"] = hexContents(disk);
            const Ending ending = runProgram({"species", "rom.gb", "--pictures", run.pictures}, setup.dir);
            report["status"] = ending.status;
            report["out"] = ending.out;
            report["err"] = ending.err;
            report["after"] = hexContents(disk);
            std::printf("%s", report.dump().c_str());
            return 0;
        }, std::chrono::seconds(30));
        ASSERT_FALSE(child.timedOut);
        if (child.exitCode == kNoNamespace) GTEST_SKIP() << child.output;
        ASSERT_EQ(child.exitCode, 0) << child.output;
        const auto report = nlohmann::json::parse(child.output);
        expectFailedRun(run, {report["status"], report["out"], report["err"]});
        EXPECT_EQ(report["after"], report["before"]);
        EXPECT_EQ(testimages::readFile(setup.rom), gameImage());
    }
}

// ---- Another program at the name while the pictures are put there ----

// The pictures' folder, each name with what it holds: "png" for a picture,
// else as contents() has it.
std::map<std::string, std::string> picturesIn(const fs::path& folder)
{
    auto found = contents(folder);
    for (auto& [name, held] : found) {
        if (fs::is_regular_file(fs::symlink_status(folder / name)) && isPng(folder / name)) held = "png";
    }
    return found;
}

struct Race {
    std::string name;
    std::function<void(RunFolders&)> prepare;
    int renameCall;                    // at the entry of the child's Nth renameat2, the other program acts
    std::function<void(RunFolders&)> act;
    int status;
    std::string err;
    std::function<std::map<std::string, std::string>(RunFolders&)> left; // what pics holds afterwards
};

// At the child's Nth renameat2: the calls that put pictures at their names,
// one each in the order of the Pokédex while all goes well.
TEST(SpeciesPictures, aNameTakenWhileThePicturesAreWrittenIsNotWrittenThrough)
{
    const std::string taken = "Another file took its name while it was written, so it was not put there.";
    const Race races[] = {
        {"a named pipe takes the first name: nothing is written, and the run ends", {}, 1,
         [](RunFolders& s) { ASSERT_EQ(::mkfifo((s.pics / "001-bulbasaur.png").c_str(), 0600), 0); }, 1,
         "kelvane-trades: Cannot write file pics/001-bulbasaur.png: " + taken + "\n",
         [](RunFolders&) {
             return std::map<std::string, std::string>{{"001-bulbasaur.png", "neither a file nor a folder"}};
         }},
        {"a folder takes the third name: the two put there before are named", {}, 3,
         [](RunFolders& s) { fs::create_directory(s.pics / "003-venusaur.png"); }, 3,
         "kelvane-trades: Cannot write file pics/003-venusaur.png: " + taken +
             " The pictures put in pics before it stay: 001-bulbasaur.png, 002-ivysaur.png.\n",
         [](RunFolders&) {
             return std::map<std::string, std::string>{
                 {"001-bulbasaur.png", "png"}, {"002-ivysaur.png", "png"}, {"003-venusaur.png", "a folder"}};
         }},
        // The old picture replaced by the ROM's second name just before the
        // exchange: the ROM comes out, goes back, and is not written.
        {"the ROM renamed over a picture about to be replaced goes back untouched",
         [](RunFolders& s) { testimages::writeFile(s.pics / "002-ivysaur.png", Bytes{'o', 'l', 'd'}); }, 2,
         [](RunFolders& s) {
             fs::create_hard_link(s.rom, s.dir / "second.gb");
             fs::rename(s.dir / "second.gb", s.pics / "002-ivysaur.png");
         },
         3,
         "kelvane-trades: Cannot write file pics/002-ivysaur.png: " + taken +
             " The pictures put in pics before it stay: 001-bulbasaur.png.\n",
         [](RunFolders&) {
             return std::map<std::string, std::string>{{"001-bulbasaur.png", "png"},
                                                        {"002-ivysaur.png", heldBytes(gameImage())}};
         }},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        RunFolders setup;
        if (race.prepare) race.prepare(setup);
        const auto ending = testchild::runTracedChild(
            [&] {
                if (::chdir(setup.dir.c_str()) != 0) return 126;
                const std::vector<std::string> arguments = kIntoPics;
                std::istringstream in;
                std::ostringstream out, err;
                const int status = cli::run(arguments, in, out, err);
                std::printf("%s", err.str().c_str());
                return status;
            },
            [&](const testchild::SystemCallStop& stop) {
                if (stop.number == SYS_renameat2 && stop.entering && stop.nth == race.renameCall) race.act(setup);
            },
            std::chrono::seconds(30));
        if (ending.exitCode == testchild::kCannotTrace) GTEST_SKIP() << ending.output;
        ASSERT_FALSE(ending.timedOut);
        EXPECT_EQ(ending.exitCode, race.status);
        EXPECT_EQ(ending.output, race.err);
        EXPECT_EQ(picturesIn(setup.pics), race.left(setup));
        EXPECT_EQ(testimages::readFile(setup.rom), gameImage());
        EXPECT_EQ(contents(setup.outside), (std::map<std::string, std::string>{{"victim.txt", "keep"}}));
    }
}

} // namespace
