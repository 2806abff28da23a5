#pragma once

#include "core/Release.h"
#include "core/RomImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The facts about every official release (tests/data: header fields, table
// offsets and the ten trade records of each, read from byte-exact builds but
// for the five releases marked as from another source),
// and synthetic images built from them: the header and the records in place,
// a pattern everywhere else. No game code is in them.
namespace facts {

struct Record {
    int slot;
    rom::Offset offset;
    std::vector<std::uint8_t> bytes;
    std::string give, get; // the species' constant names
    std::string name;      // as the game shows it
};

struct ReleaseFacts {
    std::string language, game, revision; // "fr", "red", "1.0"
    std::vector<std::uint8_t> title;      // 16 bytes
    std::uint8_t destination = 0;
    std::uint8_t version = 0;
    int globalChecksum = -1; // -1: unknown
    std::size_t size = 0;
    rom::Offset tableOffset = 0;
    std::vector<Record> records;
};

const std::vector<ReleaseFacts>& releases();

// The rows of a facts file of tests/data ("releases.tsv"), its cells split
// at tabs, without its comment lines and its line of column names.
std::vector<std::vector<std::string>> readTable(const std::string& name);

// The facts of the release labelled `label` ("fr red 1.0"); throws
// std::invalid_argument for a label the facts do not have.
const ReleaseFacts& find(const std::string& label);

// The core's release that the facts describe, or that `label` names.
const rom::Release& release(const ReleaseFacts& facts);
const rom::Release& release(const std::string& label);

// Species constant name -> National Pokédex number.
int dexNumber(const std::string& constant);
const std::vector<std::pair<int, std::uint8_t>>& speciesCodes(); // (dex, code)

rom::Language language(const ReleaseFacts& release);
rom::Game game(const ReleaseFacts& release);

// The release's header and records in an image of `size` bytes (0: the
// release's own size), every other byte `fill` or, without one, the
// pattern of testimages::makeBytes.
std::vector<std::uint8_t> makeImage(const ReleaseFacts& release, std::size_t size = 0,
                                    std::optional<std::uint8_t> fill = std::nullopt);

// A readable name for traces: "fr red 1.0".
std::string label(const ReleaseFacts& release);

} // namespace facts
