#pragma once

#include "core/RomImage.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testimages {

inline constexpr std::size_t kOneMiB = 1 << 20;

// A synthetic cartridge image: `size` bytes of a repeating pattern, with
// `letter` at the identification byte 0x13C when the image reaches it.
std::vector<std::uint8_t> makeBytes(char letter, std::size_t size = kOneMiB);
rom::RomImage makeImage(char letter, std::size_t size = kOneMiB);

std::vector<std::uint8_t> readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A fresh folder under the system's temporary folder, removed with its
// content when the test ends.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace testimages
