#include "files/RomImageFile.h"

#include "files/FileLoad.h"
#include "files/FileSave.h"

namespace rom {

FileIdentity loadImage(RomImage& image, const std::filesystem::path& file)
{
    // Read into a new buffer first so that a failed load changes nothing.
    LoadedFile loaded = loadFile(file);
    image = RomImage(std::move(loaded.bytes));
    return loaded.identity;
}

FileIdentity saveImage(const RomImage& image, const std::filesystem::path& file, const ExpectedFile& expected)
{
    return saveFile(file, image.bytes(), expected);
}

} // namespace rom
