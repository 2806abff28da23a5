// One save, as the window makes it, in a process of its own: so that tests
// can run it as another user, under a file-size limit or under strace.
//   kelvane_save_once FILE OFFSET VALUE
// loads FILE, writes the byte VALUE at OFFSET and saves the image back to
// FILE as the file that was opened. Exits 0 when saved; prints the error and
// exits 1 when the save was refused or failed.
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/RomImageFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE OFFSET VALUE\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const auto offset = static_cast<rom::Offset>(std::strtol(argv[2], nullptr, 0));
    const auto value = static_cast<std::uint8_t>(std::strtoul(argv[3], nullptr, 0));
    try {
        rom::RomImage image;
        const rom::FileIdentity opened = rom::loadImage(image, file);
        image.writeByte(offset, value);
        rom::saveImage(image, file, opened);
    } catch (const rom::FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
