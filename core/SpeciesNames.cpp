/*
 * Looks up a species' name in the image's own name table, where fixed-length fields follow one
 * another in code order. The raw codes are read first, and the text is decoded from them.
 */
#include "core/SpeciesNames.h"

#include "core/CharacterSets.h"
#include "core/TradeRecords.h"

namespace rom {

GameRead<std::vector<std::uint8_t>> speciesNameCodes(const RomImage& image, const GameTables& tables, std::uint8_t code)
{
    const GameData& data = tables.data();
    if (code == 0 || code > data.monsterNamesCount) return ReadProblem::NoSuchSpecies;
    if (!tables.monsterNames) return ReadProblem::TableNotFound;
    // Codes count from 1, so code 1 reads the table's first field and code 3 starts two field
    // lengths in.
    const Offset field = *tables.monsterNames + (code - 1) * data.monsterNameLength;
    // The whole field is checked here, so each readByte below has a value to dereference.
    if (!image.holds(field, data.monsterNameLength)) return ReadProblem::OutsideImage;
    std::vector<std::uint8_t> codes;
    for (Offset i = 0; i < data.monsterNameLength; ++i) {
        const std::uint8_t byte = *image.readByte(field + i);
        if (byte == kTerminator) break;
        codes.push_back(byte);
    }
    return codes;
}

GameRead<std::string> speciesName(const RomImage& image, const GameTables& tables, std::uint8_t code)
{
    const auto codes = speciesNameCodes(image, tables, code);
    if (!codes) return *codes.problem();
    return decodeName(tables.release.characterSet, *codes);
}

} // namespace rom
