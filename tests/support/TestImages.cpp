/*
 * Builds byte patterns for synthetic images, moves whole files between disk and memory, and gives
 * a test a scratch folder that lives as long as its object. File and folder failures are thrown as
 * runtime_error with the path or purpose in the text, so a broken setup is not taken for a failed
 * check.
 */
#include "tests/support/TestImages.h"

#include "core/GameIdentity.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace testimages {

std::vector<std::uint8_t> makeBytes(char letter, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    // Byte 0 is 3, byte 1 is 10, byte 36 is 255, and byte 37 wraps from 262 to 6.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    if (size > rom::kIdentificationByte) bytes[rom::kIdentificationByte] = static_cast<std::uint8_t>(letter);
    return bytes;
}

rom::RomImage makeImage(char letter, std::size_t size) { return rom::RomImage(makeBytes(letter, size)); }

std::vector<std::uint8_t> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("test could not read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("test could not write " + file.string());
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("test could not make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its content could not be
    // removed. Errors are dropped because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testimages
