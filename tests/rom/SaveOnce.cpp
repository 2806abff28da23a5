// One save, as the window makes it, in a process of its own: so that tests
// can run it as another user, under a file-size limit or under strace.
//   kelvane_save_once FILE OFFSET VALUE
// loads FILE, writes the byte VALUE at OFFSET and saves the image back to
// FILE as the file that was read, holding what it held.
//   kelvane_save_once FILE OFFSET VALUE SOURCE
// loads SOURCE instead and saves it, so changed, over whatever FILE is, as
// the command-line tool writes a file named by --output.
// Exits 0 when saved; prints the error and exits 1 when the save was refused
// or failed.
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/RomImageFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s FILE OFFSET VALUE [SOURCE]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const auto offset = static_cast<rom::Offset>(std::strtol(argv[2], nullptr, 0));
    const auto value = static_cast<std::uint8_t>(std::strtoul(argv[3], nullptr, 0));
    try {
        rom::RomImage image;
        if (argc == 5) {
            rom::loadImage(image, argv[4]);
            image.writeByte(offset, value);
            rom::saveImage(image, file);
            return 0;
        }
        const rom::FileIdentity opened = rom::loadImage(image, file);
        const std::vector<std::uint8_t> read(image.bytes().begin(), image.bytes().end());
        image.writeByte(offset, value);
        rom::saveImage(image, file, rom::ExpectedFile::asRead(opened, read));
    } catch (const rom::FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
