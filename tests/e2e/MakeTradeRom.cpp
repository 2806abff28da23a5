// Writes a synthetic trade ROM for the end-to-end test and the screenshots:
//   make_trade_rom FILE LETTER     (LETTER is R, B or Y: an English-style image)
//   make_trade_rom FILE RELEASE    (a release of the facts, such as "fr red 1.0")
//   make_trade_rom FILE RELEASE --game-data
//                                  (the same with the game's names, pictures, font
//                                  and trader's words, all synthetic; what they
//                                  hold goes to FILE.json: names and pictures by
//                                  species code, each picture's shades as digits
//                                  row by row, and the three sets' texts naming
//                                  givenInTexts and receivedInTexts)
//   make_trade_rom --scene-cases DIR
//                                  (the table of cases of the game's view of a
//                                  trade every face is held to: DIR/case-N.gb
//                                  and DIR/cases.json, tests/support/SceneCases.h)
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/SceneCases.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::vector<std::uint8_t> imageOf(const std::string& what)
{
    if (what.size() == 1) return traderoms::makeTradeRom(what[0]);
    return facts::makeImage(facts::find(what));
}

std::string quoted(const std::string& text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '\n') json += "\\n";
        else if (c == '"' || c == '\\') json += std::string("\\") + c;
        else json += c;
    }
    return json + "\"";
}

void writeGameImage(const std::string& file, const std::string& release)
{
    const facts::GameImage image = facts::makeGameImage(facts::find(release));
    testimages::writeFile(file, image.bytes);
    std::ofstream json(file + ".json");
    json << "{\"givenInTexts\": " << int(facts::kGivenInTexts)
         << ", \"receivedInTexts\": " << int(facts::kReceivedInTexts) << ",\n\"names\": {";
    const char* comma = "";
    for (const auto& [code, name] : image.names) {
        json << comma << "\"" << code << "\": " << quoted(name);
        comma = ", ";
    }
    json << "},\n\"pictures\": {";
    comma = "";
    for (const auto& [code, pixels] : image.pictures) {
        std::string shades;
        for (const std::uint8_t shade : pixels.shades) shades += static_cast<char>('0' + shade);
        json << comma << "\"" << code << "\": {\"width\": " << pixels.width() << ", \"height\": " << pixels.height()
             << ", \"shades\": \"" << shades << "\"}";
        comma = ",\n";
    }
    json << "},\n\"texts\": [";
    comma = "";
    for (const auto& set : image.texts) {
        json << comma << "[";
        const char* between = "";
        for (const auto& text : set) {
            json << between << quoted(text);
            between = ", ";
        }
        json << "]";
        comma = ", ";
    }
    json << "]}\n";
    if (!json.flush()) throw std::runtime_error("cannot write " + file + ".json");
}

} // namespace

int main(int argc, char* argv[])
{
    const bool gameData = argc == 4 && std::string(argv[3]) == "--game-data";
    const bool sceneCases = argc == 3 && std::string(argv[1]) == "--scene-cases";
    if ((argc != 3 && !gameData) || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: make_trade_rom FILE R|B|Y|\"LANGUAGE GAME REVISION\" [--game-data]\n"
                             "       make_trade_rom --scene-cases DIR\n");
        return 2;
    }
    try {
        if (sceneCases) {
            scenecases::writeSceneCases(argv[2]);
        } else if (gameData) {
            if (std::string(argv[2]).size() == 1) throw std::invalid_argument("--game-data needs a release of the facts");
            writeGameImage(argv[1], argv[2]);
        } else {
            testimages::writeFile(argv[1], imageOf(argv[2]));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_trade_rom: %s\n", error.what());
        return 1;
    }
    return 0;
}
