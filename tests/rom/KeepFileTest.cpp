// A save keeps what the file is: its owner, group, permission bits and other
// hard links, writing in place where a rename could not keep them. Each save
// runs in kelvane_save_once; as root, as an unprivileged user through setpriv,
// since root may do what the user could not. Whether a file counts as
// writable before any save (rom::whyNotWritable) is asked as that user too.
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/RomImageFile.h"
#include "files/WritableFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace testimages;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr uid_t kSaver = 65534; // nobody
constexpr gid_t kSaversGroup = 65534;
constexpr gid_t kSharedGroup = 4242; // a group the saver may be given
constexpr rom::Offset kEdited = 0x200;

bool runningAsRoot() { return ::geteuid() == 0; }

struct stat statOf(const fs::path& file)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) throw std::runtime_error("test could not stat " + file.string());
    return info;
}

void setOwner(const fs::path& file, uid_t owner, gid_t group)
{
    if (::lchown(file.c_str(), owner, group) != 0) throw std::runtime_error("test could not chown " + file.string());
}

// Saves `file` with the byte at kEdited changed, as the saver: through
// setpriv (as kSaver, with `sharedGroup` among its groups when asked) when
// running as root, otherwise as ourselves.
// With `source`, the bytes of `source` so edited are saved over whatever
// `file` is, as a file named by --output is written.
testchild::Ending saveAsSaver(const fs::path& file, std::uint8_t value, bool inSharedGroup,
                              const std::optional<fs::path>& source = std::nullopt)
{
    std::vector<std::string> argv{KELVANE_SAVE_ONCE, file.string(), std::to_string(kEdited), std::to_string(value)};
    if (source) argv.push_back(source->string());
    if (runningAsRoot()) {
        const std::vector<std::string> setpriv{
            "setpriv", "--reuid=" + std::to_string(kSaver), "--regid=" + std::to_string(kSaversGroup),
            inSharedGroup ? "--groups=" + std::to_string(kSharedGroup) : "--clear-groups"};
        argv.insert(argv.begin(), setpriv.begin(), setpriv.end());
    }
    return testchild::runProgram(argv);
}

struct Layout {
    const char* name;
    bool needsRoot;    // owners other than the saver's own
    bool inSharedGroup;
    bool inPlace;      // a rename could not keep the file as it is
    // Makes `place` (a folder the saver may enter) and `place`/rom.gb.
    void (*make)(const fs::path& place, uid_t saver, gid_t saversGroup);
};

const Layout kLayouts[] = {
    {"own_file_is_replaced_by_a_rename", false, false, false,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 64 * 1024));
         ::chmod((place / "rom.gb").c_str(), 0640);
         setOwner(place / "rom.gb", saver, group);
         setOwner(place, saver, group);
     }},
    {"another_owners_group_writable_file", true, true, true,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 64 * 1024));
         setOwner(place / "rom.gb", 0, kSharedGroup);
         ::chmod((place / "rom.gb").c_str(), 0664);
         setOwner(place, saver, group);
     }},
    {"own_file_of_a_group_the_saver_is_not_in", true, false, true,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 64 * 1024));
         setOwner(place / "rom.gb", saver, kSharedGroup);
         ::chmod((place / "rom.gb").c_str(), 0644);
         setOwner(place, saver, group);
     }},
    {"file_with_another_hard_link", false, false, true,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 64 * 1024));
         fs::create_hard_link(place / "rom.gb", place / "other name.gb");
         setOwner(place / "rom.gb", saver, group);
         setOwner(place, saver, group);
     }},
    // Masking the bits with 0777 would lose these two.
    {"own_file_with_set_group_and_sticky_bits", false, false, false,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 64 * 1024));
         setOwner(place / "rom.gb", saver, group);
         ::chmod((place / "rom.gb").c_str(), 03664);
         setOwner(place, saver, group);
     }},
    {"writable_file_in_a_read_only_folder", false, false, true,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 64 * 1024));
         setOwner(place / "rom.gb", saver, group);
         setOwner(place, saver, group);
         ::chmod(place.c_str(), 0555);
     }},
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class KeepFileTest : public testing::TestWithParam<Layout> {};

} // namespace

TEST_P(KeepFileTest, TheSaveKeepsOwnerGroupBitsAndLinks)
{
    const Layout& layout = GetParam();
    if (layout.needsRoot && !runningAsRoot()) GTEST_SKIP() << "only root can make a file of another owner or group";
    const uid_t saver = runningAsRoot() ? kSaver : ::geteuid();
    const gid_t saversGroup = runningAsRoot() ? kSaversGroup : ::getegid();

    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755); // the saver must reach the place
    const fs::path place = folder / "place";
    layout.make(place, saver, saversGroup);
    const fs::path file = place / "rom.gb";
    const Bytes before = readFile(file);
    const struct stat was = statOf(file);

    const auto ending = saveAsSaver(file, static_cast<std::uint8_t>(before[kEdited] ^ 0xFF), layout.inSharedGroup);
    ::chmod(place.c_str(), 0755);
    ASSERT_FALSE(ending.timedOut);
    if (ending.exitCode == 127) GTEST_SKIP() << "cannot run the save as another user: " << ending.output;
    ASSERT_EQ(ending.exitCode, 0) << ending.output;

    Bytes expected = before;
    expected[kEdited] ^= 0xFF;
    EXPECT_EQ(readFile(file), expected);
    const struct stat is = statOf(file);
    EXPECT_EQ(is.st_uid, was.st_uid);
    EXPECT_EQ(is.st_gid, was.st_gid);
    EXPECT_EQ(is.st_mode, was.st_mode);
    EXPECT_EQ(is.st_nlink, was.st_nlink);
    EXPECT_EQ(is.st_ino == was.st_ino, layout.inPlace) << "written in place: the same inode";
    for (const auto& entry : fs::directory_iterator(place)) {
        if (entry.path() == file) continue;
        // Only another name of the same file may be there.
        EXPECT_EQ(statOf(entry.path()).st_ino, is.st_ino) << "left behind: " << entry.path();
        EXPECT_EQ(readFile(entry.path()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(, KeepFileTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

namespace {

struct GroupsBits {
    const char* name;
    mode_t mode;
    std::string why; // what whyNotWritable says; empty when nothing
};

const GroupsBits kGroupsBits[] = {
    {"writable_by_its_group", 0664, ""},
    {"writable_by_others_only", 0646, std::string(rom::kReadOnlyReason)},
};

void PrintTo(const GroupsBits& bits, std::ostream* out) { *out << bits.name; }

class AnotherOwnersFileInTheSaversGroup : public testing::TestWithParam<GroupsBits> {};

} // namespace

// A file of another owner whose group is one of the saver's supplementary
// groups: the group's write bit decides whether the window and the tool
// offer to save it, whatever the others' bit says. Asked in a child that is
// the unprivileged saver, as a user would run Kelvane.
TEST_P(AnotherOwnersFileInTheSaversGroup, IsWritableByItsGroupsBit)
{
    if (!runningAsRoot()) GTEST_SKIP() << "only root can make a file of another owner in one of the saver's groups";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755); // the saver must reach the file
    const fs::path file = folder / "rom.gb";
    writeFile(file, makeBytes('R', 1024));
    setOwner(file, 0, kSharedGroup);
    ::chmod(file.c_str(), GetParam().mode);

    const auto ending = testchild::runChild([&] {
        const gid_t groups[] = {kSharedGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(kSaversGroup) != 0 || ::setuid(kSaver) != 0) {
            std::printf("cannot become the saver: %s", std::strerror(errno));
            return 127;
        }
        const auto why = rom::whyNotWritable(file);
        std::printf("%s", why ? why->c_str() : "");
        return 0;
    });
    ASSERT_FALSE(ending.timedOut);
    if (ending.exitCode == 127) GTEST_SKIP() << ending.output;
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(ending.output, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(, AnotherOwnersFileInTheSaversGroup, testing::ValuesIn(kGroupsBits),
                         [](const testing::TestParamInfo<GroupsBits>& info) { return std::string(info.param.name); });

// In place, the file keeps its size: one that another program cut or grew
// since the open is refused, and left as that program left it.
TEST(KeepFile, AnInPlaceSaveOfAFileWhoseSizeChangedWritesNothing)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    writeFile(file, makeBytes('R', 64 * 1024));
    fs::create_hard_link(file, folder / "other.gb");
    rom::RomImage image;
    const auto opened = rom::loadImage(image, file);
    const Bytes read(image.bytes().begin(), image.bytes().end());
    image.writeByte(kEdited, 0xAA);
    const Bytes cut = makeBytes('R', 1024);
    writeFile(file, cut);

    try {
        rom::saveImage(image, file, rom::ExpectedFile::asRead(opened, read));
        ADD_FAILURE() << "the save went ahead";
    } catch (const rom::FileError& error) {
        EXPECT_EQ(error.reason(), "It was changed by another program since it was opened, so nothing was written");
    }
    EXPECT_EQ(readFile(file), cut);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

namespace {

struct InPlaceOnly {
    const char* name;
    bool needsRoot;
    bool inSharedGroup;
    // Makes `place` and `place`/rom.gb, of 1024 bytes.
    void (*make)(const fs::path& place, uid_t saver, gid_t saversGroup);
    std::string why;
};

const InPlaceOnly kInPlaceOnly[] = {
    {"other_hard_links", false, false,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 1024));
         fs::create_hard_link(place / "rom.gb", place / "other name.gb");
         setOwner(place / "rom.gb", saver, group);
         setOwner(place, saver, group);
     },
     "It has other hard links"},
    {"another_owner", true, true,
     [](const fs::path& place, uid_t saver, gid_t group) {
         fs::create_directory(place);
         writeFile(place / "rom.gb", makeBytes('R', 1024));
         setOwner(place / "rom.gb", 0, kSharedGroup);
         ::chmod((place / "rom.gb").c_str(), 0664);
         setOwner(place, saver, group);
     },
     "It belongs to another owner"},
};

void PrintTo(const InPlaceOnly& layout, std::ostream* out) { *out << layout.name; }

class InPlaceOnlyOfAnotherSize : public testing::TestWithParam<InPlaceOnly> {};

} // namespace

// A file named only as a destination (--output, --patch) is written over
// whatever it holds; one that can only be written in place, which keeps its
// size, and is of another size is refused with the true reason and both
// sizes, and left as it was.
TEST_P(InPlaceOnlyOfAnotherSize, IsRefusedSayingWhyAndBothSizes)
{
    const InPlaceOnly& layout = GetParam();
    if (layout.needsRoot && !runningAsRoot()) GTEST_SKIP() << "only root can make a file of another owner";
    const uid_t saver = runningAsRoot() ? kSaver : ::geteuid();
    const gid_t saversGroup = runningAsRoot() ? kSaversGroup : ::getegid();

    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755); // the saver must reach the place and the source
    const fs::path place = folder / "place";
    layout.make(place, saver, saversGroup);
    const fs::path source = folder / "source.gb";
    writeFile(source, makeBytes('B', 64 * 1024));
    ::chmod(source.c_str(), 0644);
    const fs::path file = place / "rom.gb";
    const Bytes before = readFile(file);

    const auto ending = saveAsSaver(file, 0xAA, layout.inSharedGroup, source);
    ASSERT_FALSE(ending.timedOut);
    if (ending.exitCode == 127) GTEST_SKIP() << "cannot run the save as another user: " << ending.output;
    EXPECT_EQ(ending.exitCode, 1);
    const std::string reason = layout.why +
                               ", so it can only be written in place, which keeps its size; it holds 1024 bytes and "
                               "the new content 65536, so nothing was written";
    EXPECT_NE(ending.output.find(reason), std::string::npos) << ending.output;
    EXPECT_EQ(readFile(file), before);
    for (const auto& entry : fs::directory_iterator(place)) {
        EXPECT_EQ(statOf(entry.path()).st_ino, statOf(file).st_ino) << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(, InPlaceOnlyOfAnotherSize, testing::ValuesIn(kInPlaceOnly),
                         [](const testing::TestParamInfo<InPlaceOnly>& info) { return std::string(info.param.name); });

namespace {

// A POSIX ACL as the kernel stores it in system.posix_acl_access: the owner
// rw-, the user nobody rw-, the owning group r--, the mask rw-, others r--.
// Without it the mode's group bits (the mask, rw-) would give the owning
// group write access.
std::string aclGivingNobodyWrite()
{
    struct Entry {
        std::uint16_t tag;
        std::uint16_t perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 6, kNoId}, {0x02, 6, kSaver}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}};
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return acl;
}

std::string attributeOf(const fs::path& file, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
    if (got < 0) return "(none: " + std::string(std::strerror(errno)) + ")";
    value.resize(static_cast<std::size_t>(got));
    return value;
}

} // namespace

// A file with an extended attribute and an ACL is replaced by a rename as
// usual, and the new file has both, with the same permission bits.
TEST(KeepFile, ExtendedAttributesAndTheAclAreKept)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    writeFile(file, makeBytes('R', 64 * 1024));
    const std::string comment = "a ROM with a note";
    if (::setxattr(file.c_str(), "user.kelvane.note", comment.data(), comment.size(), 0) != 0) {
        if (errno == ENOTSUP) GTEST_SKIP() << "this file system refuses user extended attributes";
        FAIL() << "could not set the attribute: " << std::strerror(errno);
    }
    const std::string acl = aclGivingNobodyWrite();
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        if (errno == ENOTSUP) GTEST_SKIP() << "this file system refuses ACLs";
        FAIL() << "could not set the ACL: " << std::strerror(errno);
    }
    const std::string aclAsStored = attributeOf(file, "system.posix_acl_access");
    const struct stat was = statOf(file);
    ASSERT_EQ(was.st_mode & 07777, 0664u) << "the mask shows as the group's bits";

    rom::RomImage image;
    const auto opened = rom::loadImage(image, file);
    const Bytes read(image.bytes().begin(), image.bytes().end());
    image.writeByte(kEdited, 0xAA);
    rom::saveImage(image, file, rom::ExpectedFile::asRead(opened, read));

    const struct stat is = statOf(file);
    EXPECT_NE(is.st_ino, was.st_ino) << "replaced by a rename";
    EXPECT_EQ(readFile(file)[kEdited], 0xAA);
    EXPECT_EQ(is.st_mode, was.st_mode);
    EXPECT_EQ(attributeOf(file, "user.kelvane.note"), comment);
    EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), aclAsStored);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A folder's default ACL gives every new file in it an ACL of its own, the
// save's temporary file too; the saved file must not keep one the file it
// replaced had not.
TEST(KeepFile, AFolderDefaultAclDoesNotReachTheSavedFile)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    writeFile(file, makeBytes('R', 64 * 1024));
    ::chmod(file.c_str(), 0644);
    const std::string acl = aclGivingNobodyWrite();
    if (::setxattr(folder.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
        if (errno == ENOTSUP) GTEST_SKIP() << "this file system refuses ACLs";
        FAIL() << "could not set the folder's default ACL: " << std::strerror(errno);
    }
    const std::string none = "(none: " + std::string(std::strerror(ENODATA)) + ")";
    ASSERT_EQ(attributeOf(file, "system.posix_acl_access"), none);
    const struct stat was = statOf(file);

    rom::RomImage image;
    const auto opened = rom::loadImage(image, file);
    const Bytes read(image.bytes().begin(), image.bytes().end());
    image.writeByte(kEdited, 0xAA);
    rom::saveImage(image, file, rom::ExpectedFile::asRead(opened, read));

    const struct stat is = statOf(file);
    EXPECT_NE(is.st_ino, was.st_ino) << "replaced by a rename";
    EXPECT_EQ(readFile(file)[kEdited], 0xAA);
    EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), none);
    EXPECT_EQ(is.st_mode, was.st_mode);
}
