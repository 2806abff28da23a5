// Writes the fuzz target's seed corpus into the folder given as argument.
#include "fuzz/SeedCorpus.h"

#include <filesystem>
#include <fstream>
#include <iostream>

// Writes each seed's bytes to a file of its name in the folder, replacing an older one, and stops
// with 1 at the first failure, keeping the files already written.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const fuzzseeds::Seed& seed : fuzzseeds::seedCorpus()) {
        std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.input.data()), static_cast<std::streamsize>(seed.input.size()));
        // A failed open shows here too, because writing to an unopened stream sets its error
        // state.
        if (!out) {
            std::cerr << "could not write " << (folder / seed.name) << '\n';
            return 1;
        }
    }
    return 0;
}
