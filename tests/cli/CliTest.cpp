// kelvane-trades run as a script runs it: one table of command lines against
// synthetic images of every language, each with its exit status, standard
// output and standard error, and what the folder holds afterwards.
#include "tests/support/ChildProcess.h"
#include "tests/support/PatchAppliers.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Ending {
    int status = -1;
    std::string out, err;
};

// Runs the program with `arguments` in `folder`, its standard input `input`
// (none: /dev/null); waits at most ten seconds, then kills it.
Ending runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                  const std::filesystem::path& input = "/dev/null")
{
    std::vector<std::string> argv{KELVANE_TRADES};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto ending =
        testchild::runProgram(argv, {.input = input, .output = testchild::Output::Apart, .folder = folder});
    if (ending.timedOut) throw std::runtime_error("kelvane-trades did not end within ten seconds");
    return {ending.status(), ending.output, ending.errors};
}

// The image of a release with bytes set: (offset, value) pairs.
using Changes = std::vector<std::pair<std::size_t, std::uint8_t>>;
std::function<Bytes()> image(const std::string& label, Changes changes = {})
{
    return [=] {
        Bytes bytes = facts::makeImage(facts::find(label));
        for (const auto& [at, value] : changes) bytes.at(at) = value;
        return bytes;
    };
}

// `codes` as a western name at the record: from +3, then terminators to the
// ten bytes a save writes.
Changes named(std::size_t record, const Bytes& codes, std::size_t written = 10)
{
    Changes changes;
    for (std::size_t i = 0; i < written; ++i) changes.emplace_back(record + 3 + i, i < codes.size() ? codes[i] : 0x50);
    return changes;
}

Changes operator+(Changes a, const Changes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file the folder must hold afterwards: its bytes, or a patch that gives
// them from the ROM as it was.
struct Written {
    std::string name;
    enum { Copy, Ips, Bps } kind;
    std::function<Bytes()> bytes;
};

// One command line. In the arguments and the expected texts, {ROM} and {MOD}
// stand for the two files written before the run, {EDITS} for the edits
// file, {DIR} for their folder.
struct Case {
    std::string name;
    std::function<Bytes()> rom;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    std::function<Bytes()> modified = {};
    std::string romName = "rom.gb";
    std::function<Bytes()> romAfter = {}; // none: the ROM as it was
    std::vector<Written> written = {};
    // {EDITS}, made from what `list --json {ROM}` printed; given to the
    // standard input too when `editsIn`.
    std::function<std::string(std::string)> edits = {};
    bool editsIn = false;
};

std::function<std::string(std::string)> text(std::string edits)
{
    return [edits](std::string) { return edits; };
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The listed text with each (from, to) replaced, as jq or sed would edit it.
std::function<std::string(std::string)> edited(std::vector<std::pair<std::string, std::string>> replacements)
{
    return [replacements](std::string listed) {
        for (const auto& [from, to] : replacements) listed = replaceAll(listed, from, to);
        return listed;
    };
}

const std::string kHint = "Try 'kelvane-trades --help' for more information.\n";

const Case kCases[] = {
    {"list, English", image("en red 1.0"), {"list", "{ROM}"}, 0,
     "Pokémon Red\n"
     "Route 2\t$71B89\tAbra\tMr. Mime\tMARCEL\n"
     "Cerulean City\t$71BCF\tPoliwhirl\tJynx\tLOLA\n"
     "Route 5\t$71BF9\tNidoran (m)\tNidoran (f)\tSPOT\n"
     "Vermillion City\t$71BB3\tSpearow\tFarfetch'd\tDUX\n"
     "Route 11\t$71B7B\tNidorino\tNidorina\tTERRY\n"
     "Route 18\t$71BC1\tSlowbro\tLickitung\tMARC\n"
     "Cinnabar Island (1)\t$71BDD\tRaichu\tElectrode\tDORIS\n"
     "Cinnabar Island (2)\t$71BEB\tVenonat\tTangela\tCRINKLES\n"
     "Cinnabar Island (3)\t$71BA5\tPonyta\tSeel\tSAILOR\n",
     ""},
    {"list, French, a name with é", image("fr red 1.0", {{0x71B5A + 3 + 1, 0xBC}}), {"list", "{ROM}"}, 0,
     "Pokémon Red (French)\n"
     "Route 2\t$71B5A\tAbra\tMr. Mime\tMéRCEL\n"
     "Cerulean City\t$71BA0\tPoliwhirl\tJynx\tNINI\n"
     "Route 5\t$71BCA\tNidoran (m)\tNidoran (f)\tFABI\n"
     "Vermillion City\t$71B84\tSpearow\tFarfetch'd\tJULIO\n"
     "Route 11\t$71B4C\tNidorino\tNidorina\tBIBICHE\n"
     "Route 18\t$71B92\tSlowbro\tLickitung\tGLAVIOTEUR\n"
     "Cinnabar Island (1)\t$71BAE\tRaichu\tElectrode\tKOURJUS\n"
     "Cinnabar Island (2)\t$71BBC\tVenonat\tTangela\tBIGOUDI\n"
     "Cinnabar Island (3)\t$71B76\tPonyta\tSeel\tBIBI\n",
     ""},
    {"list, German Yellow", image("de yellow 1.0"), {"list", "{ROM}"}, 0,
     "Pokémon Yellow (German)\n"
     "Route 2\t$71C0A\tClefairy\tMr. Mime\tMICKY\n"
     "Route 5\t$71C7A\tCubone\tMachoke\tPROLO\n"
     "Route 11\t$71BFC\tLickitung\tDugtrio\tBODO\n"
     "Route 18\t$71C42\tTangela\tParasect\tSEPP\n"
     "Cinnabar Island (1)\t$71C5E\tGolduck\tRhydon\tDICKIE\n"
     "Cinnabar Island (2)\t$71C6C\tGrowlithe\tDewgong\tROBBIE\n"
     "Cinnabar Island (3)\t$71C26\tKangaskhan\tMuk\tSTINKER\n",
     ""},
    {"list, Spanish Blue, options after --", image("es blue 1.0"), {"list", "--", "{ROM}"}, 0,
     "Pokémon Blue (Spanish)\n"
     "Route 2\t$71B79\tAbra\tMr. Mime\tMARCEL\n"
     "Cerulean City\t$71BBF\tPoliwhirl\tJynx\tLOLA\n"
     "Route 5\t$71BE9\tNidoran (m)\tNidoran (f)\tDON\n"
     "Vermillion City\t$71BA3\tSpearow\tFarfetch'd\tKUMO\n"
     "Route 11\t$71B6B\tNidorino\tNidorina\tBOB\n"
     "Route 18\t$71BB1\tSlowbro\tLickitung\tMARCO\n"
     "Cinnabar Island (1)\t$71BCD\tRaichu\tElectrode\tDORIS\n"
     "Cinnabar Island (2)\t$71BDB\tVenonat\tTangela\tRINKES\n"
     "Cinnabar Island (3)\t$71B95\tPonyta\tSeel\tMARINERO\n",
     ""},
    {"list, Italian, a code with no species", image("it red 1.0", {{0x71BC9 + 1, 0x1F}}), {"list", "{ROM}"}, 0,
     "Pokémon Red (Italian)\n"
     "Route 2\t$71BC9\tAbra\t0x1F\tMARCELLO\n"
     "Cerulean City\t$71C0F\tPoliwhirl\tJynx\tLOLA\n"
     "Route 5\t$71C39\tNidoran (m)\tNidoran (f)\tSPOT\n"
     "Vermillion City\t$71BF3\tSpearow\tFarfetch'd\tDUCCIO\n"
     "Route 11\t$71BBB\tNidorino\tNidorina\tBOB\n"
     "Route 18\t$71C01\tSlowbro\tLickitung\tMARCO\n"
     "Cinnabar Island (1)\t$71C1D\tRaichu\tElectrode\tDORIS\n"
     "Cinnabar Island (2)\t$71C2B\tVenonat\tTangela\tGRINZA\n"
     "Cinnabar Island (3)\t$71BE5\tPonyta\tSeel\tMARINAIO\n",
     ""},
    {"list, Japanese Yellow, four kana of five bytes", image("jp yellow 1.0"), {"list", "{ROM}"}, 0,
     "Pokémon Yellow (Japanese)\n"
     "Route 2\t$71B7F\tClefairy\tMr. Mime\tマイム\n"
     "Route 5\t$71BBF\tCubone\tMachoke\tリッキー\n"
     "Route 11\t$71B77\tLickitung\tDugtrio\tぐりお\n"
     "Route 18\t$71B9F\tTangela\tParasect\tつんつん\n"
     "Cinnabar Island (1)\t$71BAF\tGolduck\tRhydon\tごんすけ\n"
     "Cinnabar Island (2)\t$71BB7\tGrowlithe\tDewgong\tセザンヌ\n"
     "Cinnabar Island (3)\t$71B8F\tKangaskhan\tMuk\tベタぼう\n",
     ""},
    {"list --json, a code with no species", image("en yellow 1.0", {{0x71C2B, 0x1F}}), {"list", "--json", "{ROM}"}, 0,
     "{\n"
     "  \"file\": \"{ROM}\",\n"
     "  \"release\": {\"name\": \"Pokémon Yellow\", \"game\": \"Pokémon Yellow\", \"language\": \"English\", "
     "\"revision\": \"1.0\"},\n"
     "  \"trades\": [\n"
     "    {\"location\": \"Route 2\", \"slot\": 1, \"offset\": 465963, \"given\": null, \"given_code\": 31, "
     "\"offered\": \"Mr. Mime\", \"nickname\": \"MILES\"},\n"
     "    {\"location\": \"Route 5\", \"slot\": 9, \"offset\": 466075, \"given\": \"Cubone\", \"offered\": "
     "\"Machoke\", \"nickname\": \"RICKY\"},\n"
     "    {\"location\": \"Route 11\", \"slot\": 0, \"offset\": 465949, \"given\": \"Lickitung\", \"offered\": "
     "\"Dugtrio\", \"nickname\": \"GURIO\"},\n"
     "    {\"location\": \"Route 18\", \"slot\": 5, \"offset\": 466019, \"given\": \"Tangela\", \"offered\": "
     "\"Parasect\", \"nickname\": \"SPIKE\"},\n"
     "    {\"location\": \"Cinnabar Island (1)\", \"slot\": 7, \"offset\": 466047, \"given\": \"Golduck\", "
     "\"offered\": \"Rhydon\", \"nickname\": \"BUFFY\"},\n"
     "    {\"location\": \"Cinnabar Island (2)\", \"slot\": 8, \"offset\": 466061, \"given\": \"Growlithe\", "
     "\"offered\": \"Dewgong\", \"nickname\": \"CEZANNE\"},\n"
     "    {\"location\": \"Cinnabar Island (3)\", \"slot\": 3, \"offset\": 465991, \"given\": \"Kangaskhan\", "
     "\"offered\": \"Muk\", \"nickname\": \"STICKY\"}\n"
     "  ]\n"
     "}\n",
     ""},
    {"list --json, Japanese Blue, a file name that is not UTF-8", image("jp blue 1.0"), {"list", "{ROM}", "--json"}, 0,
     "{\n"
     "  \"file\": \"{DIR}/r\\ufffd.gb\",\n"
     "  \"release\": {\"name\": \"Pokémon Blue (Japanese)\", \"game\": \"Pokémon Blue\", \"language\": "
     "\"Japanese\", \"revision\": \"1.0\"},\n"
     "  \"trades\": [\n"
     "    {\"location\": \"Route 2\", \"slot\": 1, \"offset\": 467002, \"given\": \"Jigglypuff\", \"offered\": "
     "\"Mr. Mime\", \"nickname\": \"まさる\"},\n"
     "    {\"location\": \"Cerulean City\", \"slot\": 6, \"offset\": 467037, \"given\": \"Machoke\", \"offered\": "
     "\"Haunter\", \"nickname\": \"ゴーすけ\"},\n"
     "    {\"location\": \"Route 5\", \"slot\": 9, \"offset\": 467058, \"given\": \"Rattata\", \"offered\": "
     "\"Poliwag\", \"nickname\": \"ロモたん\"},\n"
     "    {\"location\": \"Vermillion City\", \"slot\": 4, \"offset\": 467023, \"given\": \"Pidgey\", \"offered\": "
     "\"Farfetch'd\", \"nickname\": \"アッカ\"},\n"
     "    {\"location\": \"Route 11\", \"slot\": 0, \"offset\": 466995, \"given\": \"Rhydon\", \"offered\": "
     "\"Kangaskhan\", \"nickname\": \"ロダン\"},\n"
     "    {\"location\": \"Route 18\", \"slot\": 5, \"offset\": 467030, \"given\": \"Persian\", \"offered\": "
     "\"Tauros\", \"nickname\": \"ぎゅうた\"},\n"
     "    {\"location\": \"Cinnabar Island (1)\", \"slot\": 7, \"offset\": 467044, \"given\": \"Kadabra\", "
     "\"offered\": \"Graveler\", \"nickname\": \"さぶろう\"},\n"
     "    {\"location\": \"Cinnabar Island (2)\", \"slot\": 8, \"offset\": 467051, \"given\": \"Seel\", "
     "\"offered\": \"Slowpoke\", \"nickname\": \"オスカル\"},\n"
     "    {\"location\": \"Cinnabar Island (3)\", \"slot\": 3, \"offset\": 467016, \"given\": \"Growlithe\", "
     "\"offered\": \"Krabby\", \"nickname\": \"どうらく\"}\n"
     "  ]\n"
     "}\n",
     "", {}, "r\xff.gb"},
    // Route 2's offered species becomes Jynx (0x48) and its name's first
    // letter Z (0x99); Route 11 changes only its dialog byte.
    {"diff", image("en red 1.0"), {"diff", "{ROM}", "{MOD}"}, 0,
     "Pokémon Red\n"
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\n"
     "Route 2\t$71B89\t+\tAbra\tJynx\tZARCEL\n"
     "Other bytes: differ\n",
     "", image("en red 1.0", {{0x71B8A, 0x48}, {0x71B8C, 0x99}, {0x71B7D, 0x01}})},
    {"diff --json", image("jp green 1.1"), {"diff", "{ROM}", "{MOD}", "--json"}, 0,
     "{\n"
     "  \"original\": \"{ROM}\",\n"
     "  \"modified\": \"{MOD}\",\n"
     "  \"release\": {\"name\": \"Pokémon Green (Japanese)\", \"game\": \"Pokémon Green\", \"language\": "
     "\"Japanese\", \"revision\": \"1.1\"},\n"
     "  \"trades\": [\n"
     "    {\"location\": \"Route 11\", \"slot\": 0, \"offset\": 467011, \"original\": {\"given\": \"Nidorino\", "
     "\"offered\": \"Nidorina\", \"nickname\": \"テリー\"}, \"modified\": {\"given\": null, \"given_code\": 31, "
     "\"offered\": \"Nidorina\", \"nickname\": \"テリー\"}}\n"
     "  ],\n"
     "  \"other_bytes_differ\": false\n"
     "}\n",
     "", image("jp green 1.1", {{0x72043, 0x1F}})},
    {"diff of identical images", image("de red 1.0"), {"diff", "{ROM}", "{MOD}"}, 0,
     "Pokémon Red (German)\nOther bytes: same\n", "", image("de red 1.0")},

    // set, in each language: species by any spelling of their list names,
    // a name trimmed and cut as the window's save does it.
    {"set, English: species by loose names, a name's leading blanks dropped", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "nidoran f", "--offered=farfetchd", "--nickname", "  Bob"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\n"
     "Route 2\t$71B89\t+\tNidoran (f)\tFarfetch'd\tBob\n",
     "", {}, "rom.gb",
     image("en red 1.0", Changes{{0x71B89, 0x0F}, {0x71B8A, 0x40}} + named(0x71B89, {0x81, 0xAE, 0xA1}))},
    {"set, French, a location in capitals", image("fr red 1.0"),
     {"set", "{ROM}", "CINNABAR ISLAND (1)", "--nickname", "Zoé"}, 0,
     "Cinnabar Island (1)\t$71BAE\t-\tRaichu\tElectrode\tKOURJUS\n"
     "Cinnabar Island (1)\t$71BAE\t+\tRaichu\tElectrode\tZoé\n",
     "", {}, "rom.gb", image("fr red 1.0", named(0x71BAE, {0x99, 0xAE, 0xBC}))},
    {"set, German Yellow, by slot", image("de yellow 1.0"), {"set", "{ROM}", "slot:9", "--offered", "MR.MIME"}, 0,
     "Route 5\t$71C7A\t-\tCubone\tMachoke\tPROLO\n"
     "Route 5\t$71C7A\t+\tCubone\tMr. Mime\tPROLO\n",
     "", {}, "rom.gb", image("de yellow 1.0", {{0x71C7B, 0x2A}})},
    {"set, Spanish", image("es blue 1.0"), {"set", "{ROM}", "Route 11", "--nickname", "Ñoño"}, 0,
     "Route 11\t$71B6B\t-\tNidorino\tNidorina\tBOB\n"
     "Route 11\t$71B6B\t+\tNidorino\tNidorina\tÑoño\n",
     "", {}, "rom.gb", image("es blue 1.0", named(0x71B6B, {0xCA, 0xAE, 0xD2, 0xAE}))},
    {"set, Italian, the species already there writes nothing", image("it red 1.0"),
     {"set", "{ROM}", "vermillion city", "--given", "pidgey", "--offered", "Farfetch'd"}, 0,
     "Vermillion City\t$71BF3\t-\tSpearow\tFarfetch'd\tDUCCIO\n"
     "Vermillion City\t$71BF3\t+\tPidgey\tFarfetch'd\tDUCCIO\n",
     "", {}, "rom.gb", image("it red 1.0", {{0x71BF3, 0x24}})},
    {"set, Japanese Yellow, a name cut to the four kana the game shows", image("jp yellow 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "ピカチュウ"}, 0,
     "Route 2\t$71B7F\t-\tClefairy\tMr. Mime\tマイム\n"
     "Route 2\t$71B7F\t+\tClefairy\tMr. Mime\tピカチュ\n",
     "", {}, "rom.gb", image("jp yellow 1.0", named(0x71B7F, {0x41, 0x85, 0x90, 0xAE}, 5))},
    {"set, an English name cut to ten characters", image("en blue 1.0"),
     {"set", "{ROM}", "route 5", "--nickname", "ABCDEFGHIJKL"}, 0,
     "Route 5\t$71BF9\t-\tNidoran (m)\tNidoran (f)\tSPOT\n"
     "Route 5\t$71BF9\t+\tNidoran (m)\tNidoran (f)\tABCDEFGHIJ\n",
     "", {}, "rom.gb",
     image("en blue 1.0", named(0x71BF9, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89}))},

    // Where the result goes, each way once; patches checked by the tests'
    // own appliers.
    {"set --output", image("en red 1.0"), {"set", "{ROM}", "route 18", "--given", "mew", "--output", "{DIR}/out.gb"}, 0,
     "Route 18\t$71BC1\t-\tSlowbro\tLickitung\tMARC\n"
     "Route 18\t$71BC1\t+\tMew\tLickitung\tMARC\n",
     "", {}, "rom.gb", {}, {{"out.gb", Written::Copy, image("en red 1.0", {{0x71BC1, 0x15}})}}},
    {"set --patch, IPS by its extension", image("jp blue 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "ピカ", "--patch", "{DIR}/hack.ips"}, 0,
     "Route 2\t$7203A\t-\tJigglypuff\tMr. Mime\tまさる\n"
     "Route 2\t$7203A\t+\tJigglypuff\tMr. Mime\tピカ\n",
     "", {}, "rom.gb", {}, {{"hack.ips", Written::Ips, image("jp blue 1.0", named(0x7203A, {0x41, 0x85}, 4))}}},
    {"set --patch, BPS by --format", image("fr yellow 1.0"),
     {"set", "{ROM}", "route 2", "--given", "mewtwo", "--patch", "{DIR}/hack.patch", "--format", "bps"}, 0,
     "Route 2\t$71BFC\t-\tClefairy\tMr. Mime\tTAPACENBAL\n"
     "Route 2\t$71BFC\t+\tMewtwo\tMr. Mime\tTAPACENBAL\n",
     "", {}, "rom.gb", {}, {{"hack.patch", Written::Bps, image("fr yellow 1.0", {{0x71BFC, 0x83}})}}},
    {"set --dry-run", image("en red 1.0"), {"set", "{ROM}", "route 2", "--given", "jynx", "--dry-run"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\n"
     "Route 2\t$71B89\t+\tJynx\tMr. Mime\tMARCEL\n",
     ""},

    // Refused edits: one line naming the ROM and the reason; nothing written.
    {"set, an unknown location", image("en red 1.0"), {"set", "{ROM}", "route 3", "--given", "abra"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: no trade location of Pokémon Red is named 'route 3' (nearest: Route "
     "2, Route 5, Route 11).\n"},
    {"set, a slot no location uses", image("en red 1.0"), {"set", "{ROM}", "slot:2", "--given", "abra"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: no trade location of Pokémon Red has slot 2.\n"},
    {"set, an unknown species", image("en red 1.0"), {"set", "{ROM}", "route 2", "--offered", "pikachoo"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: no species is named 'pikachoo' (nearest: Pikachu).\n"},
    {"set, characters the release cannot write", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "mew", "--nickname", "Zoë€ë"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: Route 2: Pokémon Red cannot write 'ë', '€' in a nickname.\n"},

    // apply: list --json edited as a script would, or written by hand.
    {"apply, a list applied unchanged writes nothing", image("en yellow 1.0", {{0x71C2B, 0x1F}}),
     {"apply", "{ROM}", "{EDITS}"}, 0, "", "", {}, "rom.gb", {}, {}, edited({})},
    {"apply, an edited list makes exactly its edits", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\tMARIE\n"
     "Cerulean City\t$71BCF\t-\tPoliwhirl\tJynx\tLOLA\n"
     "Cerulean City\t$71BCF\t+\tPoliwhirl\tPikachu\tLOLA\n",
     "", {}, "rom.gb",
     image("en red 1.0", Changes{{0x71BD0, 0x54}} + named(0x71B89, {0x8C, 0x80, 0x91, 0x88, 0x84})), {},
     edited({{"\"MARCEL\"", "\"MARIE\""}, {"\"Jynx\"", "\"Pikachu\""}})},
    {"apply from the standard input, to another file", image("de red 1.0"),
     {"apply", "{ROM}", "-", "--output", "{DIR}/out.gb"}, 0,
     "Vermillion City\t$71B8D\t-\tSpearow\tFarfetch'd\tPATTE\n"
     "Vermillion City\t$71B8D\t+\tSpearow\tFarfetch'd\tDüx\n",
     "", {}, "rom.gb", {}, {{"out.gb", Written::Copy, image("de red 1.0", named(0x71B8D, {0x83, 0xC5, 0xB7}))}},
     text(R"({"trades": [{"location": "vermillion city", "nickname": "D\u00fcx"}]})"), true},
    {"apply, JSON that is not", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: line 2, column 26: expected a key in double quotes, found ','.\n",
     {}, "rom.gb", {}, {}, text("{\"trades\": [\n  {\"location\": \"Route 2\",, \"given\": \"Abra\"}]}")},
    {"apply, an unknown species at its place", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: line 3, column 13: no species is named 'Charzard' (nearest: "
     "Charizard).\n",
     {}, "rom.gb", {}, {}, text("{\"trades\": [\n  {\"slot\": 1, \"nickname\": \"AL\",\n   \"given\": \"Charzard\"}]}")},
    {"apply, a surrogate pair's character the release cannot write", image("en red 1.0"),
     {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: Route 2: Pokémon Red cannot write '😀' in a nickname.\n", {}, "rom.gb",
     {}, {}, text(R"({"trades": [{"location": "Route 2", "nickname": "A\ud83d\ude00"}]})")},

    {"--version", image("en red 1.0"), {"--version"}, 0, "kelvane-trades " KELVANE_VERSION "\n", ""},

    // Refused files: one line naming the file and the reason.
    {"a missing file", image("en red 1.0"), {"list", "{DIR}/missing.gb"}, 1, "",
     "kelvane-trades: Cannot read file {DIR}/missing.gb: No such file or directory.\n"},
    {"a folder", image("en red 1.0"), {"list", "{DIR}"}, 1, "",
     "kelvane-trades: Cannot read file {DIR}: It is a folder, not a ROM file.\n"},
    {"a file larger than 8 MiB", [] { return Bytes((8 << 20) + 1); }, {"list", "{ROM}"}, 1, "",
     "kelvane-trades: Cannot read file {ROM}: It is larger than 8 MiB, the largest Game Boy cartridge.\n"},
    {"no game", [] { return testimages::makeBytes('X'); }, {"list", "{ROM}"}, 1, "",
     "kelvane-trades: Cannot read file {ROM}: It is no Pokémon Red, Blue or Yellow ROM.\n"},
    {"cut before its records",
     [] {
         Bytes bytes = facts::makeImage(facts::find("en red 1.0"));
         bytes.resize(0x71B90);
         return bytes;
     },
     {"list", "--json", "{ROM}"}, 1, "",
     "kelvane-trades: Cannot read file {ROM}: It ends before its trade records.\n"},
    {"a diff of two releases", image("en red 1.0"), {"diff", "{ROM}", "{MOD}"}, 1, "",
     "kelvane-trades: Cannot compare file {MOD}: It holds Pokémon Blue (French), and {ROM} Pokémon Red.\n",
     image("fr blue 1.0")},

    // Usage errors.
    {"no command", image("en red 1.0"), {}, 2, "", "kelvane-trades: no command given\n" + kHint},
    {"an unknown command", image("en red 1.0"), {"show", "{ROM}"}, 2, "",
     "kelvane-trades: unknown command 'show'\n" + kHint},
    {"an unknown option", image("en red 1.0"), {"list", "{ROM}", "--xml"}, 2, "",
     "kelvane-trades: unknown option '--xml'\n" + kHint},
    {"list of two files", image("en red 1.0"), {"list", "{ROM}", "{MOD}"}, 2, "",
     "kelvane-trades: list takes 1 file, not 2\n" + kHint, image("en red 1.0")},
    {"diff of one file", image("en red 1.0"), {"diff", "{ROM}"}, 2, "",
     "kelvane-trades: diff takes 2 files, not 1\n" + kHint},
    {"set without a change", image("en red 1.0"), {"set", "{ROM}", "route 2"}, 2, "",
     "kelvane-trades: set changes nothing without --given, --offered or --nickname\n" + kHint},
    {"set with an option of list", image("en red 1.0"), {"set", "{ROM}", "route 2", "--json", "--given", "abra"}, 2,
     "", "kelvane-trades: set takes no --json\n" + kHint},
    {"an option without its value", image("en red 1.0"), {"set", "{ROM}", "route 2", "--given"}, 2, "",
     "kelvane-trades: --given needs a value\n" + kHint},
    {"--dry-run beside --patch", image("en red 1.0"), {"apply", "{ROM}", "-", "--dry-run", "--patch", "p.ips"}, 2, "",
     "kelvane-trades: --dry-run writes nothing: leave out --output and --patch\n" + kHint},
};

TEST(KelvaneTrades, commandLines)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const testimages::TempFolder folder;
        const auto rom = folder / c.romName, modified = folder / "mod.gb", edits = folder / "edits.json";
        testimages::writeFile(rom, c.rom());
        std::set<std::string> names{c.romName};
        if (c.modified) {
            testimages::writeFile(modified, c.modified());
            names.insert("mod.gb");
        }
        if (c.edits) {
            const std::string listed = runProgram({"list", "--json", rom.string()}, folder.path()).out;
            std::ofstream(edits, std::ios::binary) << c.edits(listed);
            names.insert("edits.json");
        }
        const auto fill = [&](std::string text) {
            text = replaceAll(std::move(text), "{ROM}", rom.string());
            text = replaceAll(std::move(text), "{MOD}", modified.string());
            text = replaceAll(std::move(text), "{EDITS}", edits.string());
            return replaceAll(std::move(text), "{DIR}", folder.path().string());
        };
        std::vector<std::string> arguments;
        for (const auto& argument : c.arguments) arguments.push_back(fill(argument));

        const Bytes before = testimages::readFile(rom);
        struct stat was {};
        ASSERT_EQ(stat(rom.c_str(), &was), 0);
        const Ending ending = runProgram(arguments, folder.path(), c.editsIn ? edits : "/dev/null");
        EXPECT_EQ(ending.status, c.status);
        EXPECT_EQ(ending.out, fill(c.out));
        EXPECT_EQ(ending.err, fill(c.err));
        EXPECT_EQ(testimages::readFile(rom), c.romAfter ? c.romAfter() : before);
        // A ROM left as it was is not written at all: the safe save would
        // have put a new file in its place.
        struct stat is {};
        ASSERT_EQ(stat(rom.c_str(), &is), 0);
        if (!c.romAfter) {
            EXPECT_EQ(is.st_ino, was.st_ino) << "the ROM was written";
        }
        for (const Written& file : c.written) {
            const Bytes bytes = testimages::readFile(folder / file.name);
            const Bytes made = file.kind == Written::Ips   ? appliers::applyIps(before, bytes)
                               : file.kind == Written::Bps ? appliers::applyBps(before, bytes)
                                                           : bytes;
            EXPECT_EQ(made, file.bytes()) << file.name;
            names.insert(file.name);
        }
        // Nothing else written: no stray or temporary file.
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            found.insert(entry.path().filename().string());
        }
        EXPECT_EQ(found, names);
    }
}

// --help names every command and option it offers, on standard output.
TEST(KelvaneTrades, helpListsTheCommands)
{
    const testimages::TempFolder folder;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, {"list", "-h"}}) {
        const Ending ending = runProgram(arguments, folder.path());
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(ending.err, "");
        for (const char* named :
             {"kelvane-trades list ROM [--json]", "kelvane-trades set ROM LOCATION [--given SPECIES] [--offered SPECIES]",
              "kelvane-trades apply ROM EDITS.json [WHERE]", "kelvane-trades diff ORIGINAL MODIFIED [--json]",
              "--output FILE", "--patch FILE", "--format ips|bps", "--dry-run", "--version",
              "Exit status: 0 done, 1 a file or an edit refused, 2 a usage error."}) {
            EXPECT_NE(ending.out.find(named), std::string::npos) << named;
        }
    }
}

} // namespace
