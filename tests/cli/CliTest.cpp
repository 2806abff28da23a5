// kelvane-trades run as a script runs it: one table of command lines against
// synthetic images of every language, each with its exit status, standard
// output and standard error, and what the folder holds afterwards.
#include "tests/cli/ProgramRun.h"
#include "tests/support/GameImages.h"
#include "tests/support/PatchAppliers.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

#include "core/FrontPicture.h"
#include "core/GameTables.h"
#include "core/Release.h"
#include "core/SpeciesTable.h"

#include <gtest/gtest.h>
#include <png.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

using clitest::Ending;
using clitest::runProgram;
using clitest::Setting;

// The image of a release with bytes set: (offset, value) pairs.
using Changes = std::vector<std::pair<std::size_t, std::uint8_t>>;
std::function<Bytes()> image(const std::string& label, Changes changes = {})
{
    // Returns a recipe, not an image. The label and the changes are captured by value, so the
    // closure can sit in a table row and be called later, and two calls give two equal images that
    // do not share bytes. A row can therefore name the same image as its input and, with a few
    // changes, as its expected result.
    return [=] {
        Bytes bytes = facts::makeImage(facts::find(label));
        // The pairs are applied in order, so a later one wins at an offset that occurs twice. A
        // wrong offset in a row throws here instead of writing outside the image.
        for (const auto& [at, value] : changes) bytes.at(at) = value;
        return bytes;
    };
}

// `codes` as a western name at the record: from +3, then terminators to the
// ten bytes a save writes.
Changes named(std::size_t record, const Bytes& codes, std::size_t written = 10)
{
    Changes changes;
    // For the record at 0x71B89 with codes 0x81, 0xAE, 0xA1, the three codes go to 0x71B8C to
    // 0x71B8E and 0x50 goes to 0x71B8F to 0x71B95. The Japanese rows pass 5 or 4 as the count,
    // since their fields are shorter; codes beyond the count are dropped.
    for (std::size_t i = 0; i < written; ++i) changes.emplace_back(record + 3 + i, i < codes.size() ? codes[i] : 0x50);
    return changes;
}

Changes operator+(Changes a, const Changes& b)
{
    // The changes of `b` come last, so they win over those of `a` at the same offset once image
    // applies them.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file the folder must hold afterwards: its bytes, or a patch that gives
// them from the ROM as it was.
struct Written {
    // Relative to the case's folder. One name may appear in two entries: same.ips is checked once
    // for what it does to the ROM and once for its exact bytes.
    std::string name;
    // Decides how the file is read for the comparison: a Copy counts as it stands, while Ips and
    // Bps files are first applied to the ROM as it was before the run.
    enum { Copy, Ips, Bps } kind;
    // For a patch this is the patched image, not the patch file, so a row does not fix how the
    // patch encodes its changes.
    std::function<Bytes()> bytes;
};

// One command line. In the arguments and the expected texts, {ROM} and {MOD}
// stand for the two files written before the run, {EDITS} for the edits
// file, {DIR} for their folder.
struct Case {
    // The rows fill these fields by position, so their order matters: a row that needs a late
    // field writes {} for those it skips, and "rom.gb" again for romName.
    std::string name;
    std::function<Bytes()> rom;
    // Without the program's own name. The placeholders are replaced after the files are written,
    // when their paths are known.
    std::vector<std::string> arguments;
    // The rows use 0 for a run that succeeded, 1 for a refused file or edit and 2 for a usage
    // error, whose message ends in kHint.
    int status;
    // The exact output, except that a successful run with --json is compared as parsed JSON. Empty
    // means that nothing may be printed.
    std::string out;
    std::string err;
    // When set, its bytes are written to mod.gb before the run. Rows without it have no such file
    // in the folder, even if an argument names {MOD}.
    std::function<Bytes()> modified = {};
    std::string romName = "rom.gb";
    std::function<Bytes()> romAfter = {}; // none: the ROM as it was
    // Names listed here are added to those the folder may hold, so an output file a row forgets to
    // list fails the comparison of names at the end.
    std::vector<Written> written = {};
    // {EDITS}, made from what `list --json {ROM}` printed; given to the
    // standard input too when `editsIn`.
    std::function<std::string(std::string)> edits = {};
    // Rows that pass "-" as the edits operand set this. Without it the run reads an empty standard
    // input, even when an edits file was written.
    bool editsIn = false;
};

std::function<std::string(std::string)> text(std::string edits)
{
    // Ignores the listing it is given, for edits written by hand. It has the same signature as
    // edited, so a row can use either one in the same field.
    return [edits](std::string) { return edits; };
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again: "a" to "aa" in "aba" gives "aabaa" and ends. `from` must not be empty,
    // because an empty text is found at every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The listed text with each (from, to) replaced, as jq or sed would edit it.
std::function<std::string(std::string)> edited(std::vector<std::pair<std::string, std::string>> replacements)
{
    return [replacements](std::string listed) {
        // The replacements run in order, and a later one sees the results of the earlier ones.
        // With no replacements the listing comes back unchanged, which is how the rows that apply
        // an untouched list are made.
        for (const auto& [from, to] : replacements) listed = replaceAll(listed, from, to);
        return listed;
    };
}

// The last line of a usage error's message. It must stand ahead of kCases, because the rows copy
// it while the globals of this file are initialised in the order of their definitions.
const std::string kHint = "Try 'kelvane-trades --help' for more information.\n";

std::string repeat(const std::string& text, std::size_t times)
{
    // Repeats the text, not a byte: repeat("é", 65) is 65 characters in 130 bytes. The rows on
    // long species names use this to show that the limit of 64 counts characters, since 64 of them
    // pass at 128 bytes.
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// Text rows hold tab-separated fields: location, offset in hex, given, offered, nickname, dialog
// byte; changes add a - or + after the offset. JSON gives the offset in decimal, 465963 for
// 0x71C2B, and the slot is its distance from the table's start in records: (0x71C2B - 0x71C1D) /
// 14 = 1. A row without romAfter expects an untouched ROM, whatever its status. In the size rows
// {"trades": []} is 14 bytes long, so (1 << 20) - 14 spaces make exactly 1 MiB and one space more
// is refused.
const Case kCases[] = {
    {"list, English", image("en red 1.0"), {"list", "{ROM}"}, 0,
     "Pokémon Red\n"
     "Route 2\t$71B89\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Cerulean City\t$71BCF\tPoliwhirl\tJynx\tLOLA\t1\n"
     "Route 5\t$71BF9\tNidoran (m)\tNidoran (f)\tSPOT\t2\n"
     "Vermillion City\t$71BB3\tSpearow\tFarfetch'd\tDUX\t2\n"
     "Route 11\t$71B7B\tNidorino\tNidorina\tTERRY\t0\n"
     "Route 18\t$71BC1\tSlowbro\tLickitung\tMARC\t0\n"
     "Cinnabar Island (1)\t$71BDD\tRaichu\tElectrode\tDORIS\t1\n"
     "Cinnabar Island (2)\t$71BEB\tVenonat\tTangela\tCRINKLES\t2\n"
     "Cinnabar Island (3)\t$71BA5\tPonyta\tSeel\tSAILOR\t0\n",
     ""},
    {"list, French, a name with é", image("fr red 1.0", {{0x71B5A + 3 + 1, 0xBC}}), {"list", "{ROM}"}, 0,
     "Pokémon Red (French)\n"
     "Route 2\t$71B5A\tAbra\tMr. Mime\tMéRCEL\t0\n"
     "Cerulean City\t$71BA0\tPoliwhirl\tJynx\tNINI\t1\n"
     "Route 5\t$71BCA\tNidoran (m)\tNidoran (f)\tFABI\t2\n"
     "Vermillion City\t$71B84\tSpearow\tFarfetch'd\tJULIO\t2\n"
     "Route 11\t$71B4C\tNidorino\tNidorina\tBIBICHE\t0\n"
     "Route 18\t$71B92\tSlowbro\tLickitung\tGLAVIOTEUR\t0\n"
     "Cinnabar Island (1)\t$71BAE\tRaichu\tElectrode\tKOURJUS\t1\n"
     "Cinnabar Island (2)\t$71BBC\tVenonat\tTangela\tBIGOUDI\t2\n"
     "Cinnabar Island (3)\t$71B76\tPonyta\tSeel\tBIBI\t0\n",
     ""},
    {"list, German Yellow", image("de yellow 1.0"), {"list", "{ROM}"}, 0,
     "Pokémon Yellow (German)\n"
     "Route 2\t$71C0A\tClefairy\tMr. Mime\tMICKY\t0\n"
     "Route 5\t$71C7A\tCubone\tMachoke\tPROLO\t2\n"
     "Route 11\t$71BFC\tLickitung\tDugtrio\tBODO\t0\n"
     "Route 18\t$71C42\tTangela\tParasect\tSEPP\t0\n"
     "Cinnabar Island (1)\t$71C5E\tGolduck\tRhydon\tDICKIE\t1\n"
     "Cinnabar Island (2)\t$71C6C\tGrowlithe\tDewgong\tROBBIE\t2\n"
     "Cinnabar Island (3)\t$71C26\tKangaskhan\tMuk\tSTINKER\t0\n",
     ""},
    {"list, Spanish Blue, options after --", image("es blue 1.0"), {"list", "--", "{ROM}"}, 0,
     "Pokémon Blue (Spanish)\n"
     "Route 2\t$71B79\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Cerulean City\t$71BBF\tPoliwhirl\tJynx\tLOLA\t1\n"
     "Route 5\t$71BE9\tNidoran (m)\tNidoran (f)\tDON\t2\n"
     "Vermillion City\t$71BA3\tSpearow\tFarfetch'd\tKUMO\t2\n"
     "Route 11\t$71B6B\tNidorino\tNidorina\tBOB\t0\n"
     "Route 18\t$71BB1\tSlowbro\tLickitung\tMARCO\t0\n"
     "Cinnabar Island (1)\t$71BCD\tRaichu\tElectrode\tDORIS\t1\n"
     "Cinnabar Island (2)\t$71BDB\tVenonat\tTangela\tRINKES\t2\n"
     "Cinnabar Island (3)\t$71B95\tPonyta\tSeel\tMARINERO\t0\n",
     ""},
    {"list, Italian, a code with no species", image("it red 1.0", {{0x71BC9 + 1, 0x1F}}), {"list", "{ROM}"}, 0,
     "Pokémon Red (Italian)\n"
     "Route 2\t$71BC9\tAbra\t0x1F\tMARCELLO\t0\n"
     "Cerulean City\t$71C0F\tPoliwhirl\tJynx\tLOLA\t1\n"
     "Route 5\t$71C39\tNidoran (m)\tNidoran (f)\tSPOT\t2\n"
     "Vermillion City\t$71BF3\tSpearow\tFarfetch'd\tDUCCIO\t2\n"
     "Route 11\t$71BBB\tNidorino\tNidorina\tBOB\t0\n"
     "Route 18\t$71C01\tSlowbro\tLickitung\tMARCO\t0\n"
     "Cinnabar Island (1)\t$71C1D\tRaichu\tElectrode\tDORIS\t1\n"
     "Cinnabar Island (2)\t$71C2B\tVenonat\tTangela\tGRINZA\t2\n"
     "Cinnabar Island (3)\t$71BE5\tPonyta\tSeel\tMARINAIO\t0\n",
     ""},
    {"list, Japanese Yellow, four kana of five bytes", image("jp yellow 1.0"), {"list", "{ROM}"}, 0,
     "Pokémon Yellow (Japanese)\n"
     "Route 2\t$71B7F\tClefairy\tMr. Mime\tマイム\t0\n"
     "Route 5\t$71BBF\tCubone\tMachoke\tリッキー\t2\n"
     "Route 11\t$71B77\tLickitung\tDugtrio\tぐりお\t0\n"
     "Route 18\t$71B9F\tTangela\tParasect\tつんつん\t0\n"
     "Cinnabar Island (1)\t$71BAF\tGolduck\tRhydon\tごんすけ\t1\n"
     "Cinnabar Island (2)\t$71BB7\tGrowlithe\tDewgong\tセザンヌ\t2\n"
     "Cinnabar Island (3)\t$71B8F\tKangaskhan\tMuk\tベタぼう\t0\n",
     ""},
    {"list --json, a code with no species", image("en yellow 1.0", {{0x71C2B, 0x1F}}), {"list", "--json", "{ROM}"}, 0,
     "{\n"
     "  \"file\": \"{ROM}\",\n"
     "  \"release\": {\"name\": \"Pokémon Yellow\", \"game\": \"Pokémon Yellow\", \"language\": \"English\", "
     "\"revision\": \"1.0\"},\n"
     "  \"trades\": [\n"
     "    {\"location\": \"Route 2\", \"slot\": 1, \"offset\": 465963, \"given\": null, \"given_code\": 31, "
     "\"offered\": \"Mr. Mime\", \"nickname\": \"MILES\", \"dialog\": 0},\n"
     "    {\"location\": \"Route 5\", \"slot\": 9, \"offset\": 466075, \"given\": \"Cubone\", \"offered\": "
     "\"Machoke\", \"nickname\": \"RICKY\", \"dialog\": 2},\n"
     "    {\"location\": \"Route 11\", \"slot\": 0, \"offset\": 465949, \"given\": \"Lickitung\", \"offered\": "
     "\"Dugtrio\", \"nickname\": \"GURIO\", \"dialog\": 0},\n"
     "    {\"location\": \"Route 18\", \"slot\": 5, \"offset\": 466019, \"given\": \"Tangela\", \"offered\": "
     "\"Parasect\", \"nickname\": \"SPIKE\", \"dialog\": 0},\n"
     "    {\"location\": \"Cinnabar Island (1)\", \"slot\": 7, \"offset\": 466047, \"given\": \"Golduck\", "
     "\"offered\": \"Rhydon\", \"nickname\": \"BUFFY\", \"dialog\": 1},\n"
     "    {\"location\": \"Cinnabar Island (2)\", \"slot\": 8, \"offset\": 466061, \"given\": \"Growlithe\", "
     "\"offered\": \"Dewgong\", \"nickname\": \"CEZANNE\", \"dialog\": 2},\n"
     "    {\"location\": \"Cinnabar Island (3)\", \"slot\": 3, \"offset\": 465991, \"given\": \"Kangaskhan\", "
     "\"offered\": \"Muk\", \"nickname\": \"STICKY\", \"dialog\": 0}\n"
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
     "\"Mr. Mime\", \"nickname\": \"まさる\", \"dialog\": 0},\n"
     "    {\"location\": \"Cerulean City\", \"slot\": 6, \"offset\": 467037, \"given\": \"Machoke\", \"offered\": "
     "\"Haunter\", \"nickname\": \"ゴーすけ\", \"dialog\": 1},\n"
     "    {\"location\": \"Route 5\", \"slot\": 9, \"offset\": 467058, \"given\": \"Rattata\", \"offered\": "
     "\"Poliwag\", \"nickname\": \"ロモたん\", \"dialog\": 2},\n"
     "    {\"location\": \"Vermillion City\", \"slot\": 4, \"offset\": 467023, \"given\": \"Pidgey\", \"offered\": "
     "\"Farfetch'd\", \"nickname\": \"アッカ\", \"dialog\": 2},\n"
     "    {\"location\": \"Route 11\", \"slot\": 0, \"offset\": 466995, \"given\": \"Rhydon\", \"offered\": "
     "\"Kangaskhan\", \"nickname\": \"ロダン\", \"dialog\": 0},\n"
     "    {\"location\": \"Route 18\", \"slot\": 5, \"offset\": 467030, \"given\": \"Persian\", \"offered\": "
     "\"Tauros\", \"nickname\": \"ぎゅうた\", \"dialog\": 0},\n"
     "    {\"location\": \"Cinnabar Island (1)\", \"slot\": 7, \"offset\": 467044, \"given\": \"Kadabra\", "
     "\"offered\": \"Graveler\", \"nickname\": \"さぶろう\", \"dialog\": 1},\n"
     "    {\"location\": \"Cinnabar Island (2)\", \"slot\": 8, \"offset\": 467051, \"given\": \"Seel\", "
     "\"offered\": \"Slowpoke\", \"nickname\": \"オスカル\", \"dialog\": 2},\n"
     "    {\"location\": \"Cinnabar Island (3)\", \"slot\": 3, \"offset\": 467016, \"given\": \"Growlithe\", "
     "\"offered\": \"Krabby\", \"nickname\": \"どうらく\", \"dialog\": 0}\n"
     "  ]\n"
     "}\n",
     "", {}, "r\xff.gb"},
    // Route 2's offered species becomes Jynx (0x48) and its name's first
    // letter Z (0x99); Route 11 changes only its dialog byte; the last byte
    // of Route 2's record, which no save writes, differs too.
    {"diff", image("en red 1.0"), {"diff", "{ROM}", "{MOD}"}, 0,
     "Pokémon Red\n"
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tAbra\tJynx\tZARCEL\t0\n"
     "Route 11\t$71B7B\t-\tNidorino\tNidorina\tTERRY\t0\n"
     "Route 11\t$71B7B\t+\tNidorino\tNidorina\tTERRY\t1\n"
     "Other bytes: differ\n",
     "", image("en red 1.0", {{0x71B8A, 0x48}, {0x71B8C, 0x99}, {0x71B7D, 0x01}, {0x71B89 + 13, 0x01}})},
    {"diff --json", image("jp green 1.1"), {"diff", "{ROM}", "{MOD}", "--json"}, 0,
     "{\n"
     "  \"original\": \"{ROM}\",\n"
     "  \"modified\": \"{MOD}\",\n"
     "  \"release\": {\"name\": \"Pokémon Green (Japanese)\", \"game\": \"Pokémon Green\", \"language\": "
     "\"Japanese\", \"revision\": \"1.1\"},\n"
     "  \"trades\": [\n"
     "    {\"location\": \"Route 11\", \"slot\": 0, \"offset\": 467011, \"original\": {\"given\": \"Nidorino\", "
     "\"offered\": \"Nidorina\", \"nickname\": \"テリー\", \"dialog\": 0}, \"modified\": {\"given\": null, "
     "\"given_code\": 31, \"offered\": \"Nidorina\", \"nickname\": \"テリー\", \"dialog\": 2}}\n"
     "  ],\n"
     "  \"other_bytes_differ\": false\n"
     "}\n",
     "", image("jp green 1.1", {{0x72043, 0x1F}, {0x72043 + 2, 0x02}})},
    {"diff of identical images", image("de red 1.0"), {"diff", "{ROM}", "{MOD}"}, 0,
     "Pokémon Red (German)\nOther bytes: same\n", "", image("de red 1.0")},

    // set, in each language: species by any spelling of their list names,
    // a name trimmed and cut as the window's save does it.
    {"set, English: species by loose names, a name's leading blanks dropped", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "nidoran f", "--offered=farfetchd", "--nickname", "  Bob"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tNidoran (f)\tFarfetch'd\tBob\t0\n",
     "", {}, "rom.gb",
     image("en red 1.0", Changes{{0x71B89, 0x0F}, {0x71B8A, 0x40}} + named(0x71B89, {0x81, 0xAE, 0xA1}))},
    {"set, French, a location in capitals", image("fr red 1.0"),
     {"set", "{ROM}", "CINNABAR ISLAND (1)", "--nickname", "Zoé"}, 0,
     "Cinnabar Island (1)\t$71BAE\t-\tRaichu\tElectrode\tKOURJUS\t1\n"
     "Cinnabar Island (1)\t$71BAE\t+\tRaichu\tElectrode\tZoé\t1\n",
     "", {}, "rom.gb", image("fr red 1.0", named(0x71BAE, {0x99, 0xAE, 0xBC}))},
    {"set, German Yellow, by slot", image("de yellow 1.0"), {"set", "{ROM}", "slot:9", "--offered", "MR.MIME"}, 0,
     "Route 5\t$71C7A\t-\tCubone\tMachoke\tPROLO\t2\n"
     "Route 5\t$71C7A\t+\tCubone\tMr. Mime\tPROLO\t2\n",
     "", {}, "rom.gb", image("de yellow 1.0", {{0x71C7B, 0x2A}})},
    {"set, Spanish", image("es blue 1.0"), {"set", "{ROM}", "Route 11", "--nickname", "Ñoño"}, 0,
     "Route 11\t$71B6B\t-\tNidorino\tNidorina\tBOB\t0\n"
     "Route 11\t$71B6B\t+\tNidorino\tNidorina\tÑoño\t0\n",
     "", {}, "rom.gb", image("es blue 1.0", named(0x71B6B, {0xCA, 0xAE, 0xD2, 0xAE}))},
    {"set, Italian, the species already there writes nothing", image("it red 1.0"),
     {"set", "{ROM}", "vermillion city", "--given", "pidgey", "--offered", "Farfetch'd"}, 0,
     "Vermillion City\t$71BF3\t-\tSpearow\tFarfetch'd\tDUCCIO\t2\n"
     "Vermillion City\t$71BF3\t+\tPidgey\tFarfetch'd\tDUCCIO\t2\n",
     "", {}, "rom.gb", image("it red 1.0", {{0x71BF3, 0x24}})},
    {"set --cut-nickname, Japanese Yellow: a name cut to the four kana the game shows", image("jp yellow 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "ピカチュウ", "--cut-nickname"}, 0,
     "Route 2\t$71B7F\t-\tClefairy\tMr. Mime\tマイム\t0\n"
     "Route 2\t$71B7F\t+\tClefairy\tMr. Mime\tピカチュ\t0\n",
     "", {}, "rom.gb", image("jp yellow 1.0", named(0x71B7F, {0x41, 0x85, 0x90, 0xAE}, 5))},
    {"set --cut-nickname, an English name cut to ten characters", image("en blue 1.0"),
     {"set", "{ROM}", "route 5", "--cut-nickname", "--nickname", "ABCDEFGHIJKL"}, 0,
     "Route 5\t$71BF9\t-\tNidoran (m)\tNidoran (f)\tSPOT\t2\n"
     "Route 5\t$71BF9\t+\tNidoran (m)\tNidoran (f)\tABCDEFGHIJ\t2\n",
     "", {}, "rom.gb",
     image("en blue 1.0", named(0x71BF9, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89}))},
    // A name longer than the release holds is refused without
    // --cut-nickname, with the count of its characters after the leading
    // spaces and the most the release holds.
    {"set, an English name of 16 characters", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "ABCDEFGHIJKLMNOP"}, 2, "",
     "kelvane-trades: --nickname 'ABCDEFGHIJKLMNOP' is 16 characters; Pokémon Red names hold at most 10 "
     "(--cut-nickname keeps the first 10)\n" + kHint},
    {"set, exactly ten characters after leading spaces", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "   ABCDEFGHIJ"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\tABCDEFGHIJ\t0\n",
     "", {}, "rom.gb",
     image("en red 1.0", named(0x71B89, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89}))},
    {"set, nine kana in a Japanese release of five", image("jp red 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "アイウエオカキクケ"}, 2, "",
     "kelvane-trades: --nickname 'アイウエオカキクケ' is 9 characters; Pokémon Red (Japanese) names hold at most 5 "
     "(--cut-nickname keeps the first 5)\n" + kHint},
    {"set, a name of 100 characters is echoed cut", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", repeat("M", 100)}, 2, "",
     "kelvane-trades: --nickname '" + repeat("M", 64) + "...' is 100 characters; Pokémon Red names hold at most "
     "10 (--cut-nickname keeps the first 10)\n" + kHint},
    {"set --cut-nickname without --nickname", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "abra", "--cut-nickname"}, 2, "",
     "kelvane-trades: --cut-nickname requires --nickname\n" + kHint},

    // Where the result goes, each way once; patches checked by the tests'
    // own appliers.
    {"set --output", image("en red 1.0"), {"set", "{ROM}", "route 18", "--given", "mew", "--output", "{DIR}/out.gb"}, 0,
     "Route 18\t$71BC1\t-\tSlowbro\tLickitung\tMARC\t0\n"
     "Route 18\t$71BC1\t+\tMew\tLickitung\tMARC\t0\n",
     "", {}, "rom.gb", {}, {{"out.gb", Written::Copy, image("en red 1.0", {{0x71BC1, 0x15}})}}},
    {"set --patch, IPS by its extension", image("jp blue 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "ピカ", "--patch", "{DIR}/hack.ips"}, 0,
     "Route 2\t$7203A\t-\tJigglypuff\tMr. Mime\tまさる\t0\n"
     "Route 2\t$7203A\t+\tJigglypuff\tMr. Mime\tピカ\t0\n",
     "", {}, "rom.gb", {}, {{"hack.ips", Written::Ips, image("jp blue 1.0", named(0x7203A, {0x41, 0x85}, 4))}}},
    {"set --patch, BPS by --format", image("fr yellow 1.0"),
     {"set", "{ROM}", "route 2", "--given", "mewtwo", "--patch", "{DIR}/hack.patch", "--format", "bps"}, 0,
     "Route 2\t$71BFC\t-\tClefairy\tMr. Mime\tTAPACENBAL\t0\n"
     "Route 2\t$71BFC\t+\tMewtwo\tMr. Mime\tTAPACENBAL\t0\n",
     "", {}, "rom.gb", {}, {{"hack.patch", Written::Bps, image("fr yellow 1.0", {{0x71BFC, 0x83}})}}},
    // A run that changes no trade leaves the ROM unwritten, but an --output
    // or --patch named is still written: the copy of the ROM, or a patch
    // that changes nothing (IPS: no record; BPS: of two identical files).
    {"set --output, a change to what the trade holds: the copy written all the same", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "abra", "--output", "{DIR}/out.gb"}, 0, "", "", {}, "rom.gb", {},
     {{"out.gb", Written::Copy, image("en red 1.0")}}},
    {"set --patch IPS, a change to what the trade holds: a patch of no record", image("jp blue 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "まさる", "--patch", "{DIR}/same.ips"}, 0, "", "", {}, "rom.gb", {},
     {{"same.ips", Written::Ips, image("jp blue 1.0")},
      {"same.ips", Written::Copy, [] { return Bytes{'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}; }}}},
    {"apply, a list unchanged, to --output and a BPS --patch: both written", image("de yellow 1.0"),
     {"apply", "{ROM}", "{EDITS}", "--output", "{DIR}/out.gb", "--patch", "{DIR}/same.bps"}, 0, "", "", {}, "rom.gb",
     {}, {{"out.gb", Written::Copy, image("de yellow 1.0")}, {"same.bps", Written::Bps, image("de yellow 1.0")}},
     edited({})},
    {"set --dialog writes the one byte", image("en red 1.0"), {"set", "{ROM}", "route 2", "--dialog", "2"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\tMARCEL\t2\n",
     "", {}, "rom.gb", image("en red 1.0", {{0x71B89 + 2, 0x02}})},
    {"set --dialog, the set the trade holds writes nothing", image("en red 1.0", {{0x71B89 + 2, 0x07}}),
     {"set", "{ROM}", "route 2", "--dialog", "0", "--given", "abra"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t7\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\tMARCEL\t0\n",
     "", {}, "rom.gb", image("en red 1.0", {{0x71B89 + 2, 0x00}})},
    {"set --dialog 3 is a usage error", image("en red 1.0"), {"set", "{ROM}", "route 2", "--dialog", "3"}, 2, "",
     "kelvane-trades: --dialog: Value 3 not in range 0 to 2\n" + kHint},
    {"apply, a dialog set", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 0,
     "Cerulean City\t$71BCF\t-\tPoliwhirl\tJynx\tLOLA\t1\n"
     "Cerulean City\t$71BCF\t+\tPoliwhirl\tJynx\tLOLA\t0\n",
     "", {}, "rom.gb", image("en red 1.0", {{0x71BCF + 2, 0x00}}), {},
     text(R"({"trades": [{"location": "Cerulean City", "dialog": 0}, {"slot": 1, "dialog": 0}]})")},
    {"apply, a stored dialog byte kept, another refused", image("en red 1.0", {{0x71BCF + 2, 0x09}}),
     {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: trades[1].dialog: dialog 9 is no set of the trader's words (0, 1 or "
     "2); the trade holds 0.\n", {}, "rom.gb", {}, {},
     text(R"({"trades": [{"slot": 6, "dialog": 9}, {"slot": 1, "dialog": 9}]})")},
    {"set --dry-run", image("en red 1.0"), {"set", "{ROM}", "route 2", "--given", "jynx", "--dry-run"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tJynx\tMr. Mime\tMARCEL\t0\n",
     ""},
    // An empty value after "=" is the value: the next argument stays an
    // option of its own.
    {"set --dry-run after an empty --nickname=", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--nickname=", "--dry-run"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\t\t0\n",
     ""},
    {"set, an empty --given= before --dry-run", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given=", "--dry-run"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: no species is named ''.\n"},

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

    // Names are bounded before any matching, counted in characters; what is
    // echoed shows its control characters and stray bytes escaped.
    {"set, a species name of 64 characters is matched", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", repeat("é", 64)}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: no species is named '" + repeat("é", 64) + "'.\n"},
    {"set, a species name of 65 characters is refused", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", repeat("é", 65)}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: a species name of 65 characters is refused: names are at most 64 "
     "characters long.\n"},
    {"set, a location name of 65 characters is refused", image("en red 1.0"),
     {"set", "{ROM}", repeat("x", 65), "--given", "abra"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: a location name of 65 characters is refused: names are at most 64 "
     "characters long.\n"},
    {"apply, a species name of 500000 characters is refused at its path", image("en red 1.0"),
     {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: trades[0].offered: a species name of 500000 characters is refused: "
     "names are at most 64 characters long.\n",
     {}, "rom.gb", {}, {}, text(R"({"trades": [{"slot": 1, "offered": ")" + repeat("m", 500000) + R"("}]})")},
    {"set, slot:-0 is no slot", image("en red 1.0"), {"set", "{ROM}", "slot:-0", "--given", "abra"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: 'slot:-0' is no slot: slot: takes the number of a record of the trade "
     "table, 0 to 9.\n"},
    {"set, slot:+1 is no slot", image("en red 1.0"), {"set", "{ROM}", "slot:+1", "--given", "abra"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: 'slot:+1' is no slot: slot: takes the number of a record of the trade "
     "table, 0 to 9.\n"},
    {"set, slot: without a number", image("en red 1.0"), {"set", "{ROM}", "slot:", "--given", "abra"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: 'slot:' is no slot: slot: takes the number of a record of the trade "
     "table, 0 to 9.\n"},
    {"set, slot:01 is slot 1", image("en red 1.0"), {"set", "{ROM}", "slot:01", "--given", "jynx", "--dry-run"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tJynx\tMr. Mime\tMARCEL\t0\n",
     ""},
    {"set, control characters and a stray byte in a species name", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "\x1b[2J\x07\xc2\x9b\xff"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: no species is named '\\x1b[2J\\x07\\u009b\\xff'.\n"},
    {"set, a control character in a nickname", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--nickname", "A\x1b]0;B"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: Route 2: Pokémon Red cannot write '\\x1b' in a nickname.\n"},
    {"apply, a control character in a key", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: trades[0]: a trade has no key \"\\x1b[2J\\u0085\" (it takes "
     "location, slot, offset, given, given_code, offered, offered_code, nickname, dialog, given_game_name, "
     "offered_game_name, dialog_texts).\n",
     {}, "rom.gb", {}, {}, text(R"({"trades": [{"slot": 1, "\u001b[2J\u0085": 1}]})")},
    {"apply, a control character in a location", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: trades[0].location: no trade location of Pokémon Red is named "
     "'\\x1b[2Jroute 2'.\n",
     {}, "rom.gb", {}, {}, text(R"({"trades": [{"location": "\u001b[2Jroute 2"}]})")},
    {"a control character in a file name", image("en red 1.0"), {"list", "{DIR}/\x1b[2J.gb"}, 1, "",
     "kelvane-trades: Cannot read file {DIR}/\\x1b[2J.gb: No such file or directory.\n"},
    {"a control character in a command", image("en red 1.0"), {"\x1b[2J"}, 2, "",
     "kelvane-trades: unknown command '\\x1b[2J'\n" + kHint},

    // apply: list --json edited as a script would, or written by hand.
    {"apply, a list applied unchanged writes nothing", image("en yellow 1.0", {{0x71C2B, 0x1F}}),
     {"apply", "{ROM}", "{EDITS}"}, 0, "", "", {}, "rom.gb", {}, {}, edited({})},
    {"apply, an edited list makes exactly its edits", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\tMARIE\t0\n"
     "Cerulean City\t$71BCF\t-\tPoliwhirl\tJynx\tLOLA\t1\n"
     "Cerulean City\t$71BCF\t+\tPoliwhirl\tPikachu\tLOLA\t1\n",
     "", {}, "rom.gb",
     image("en red 1.0", Changes{{0x71BD0, 0x54}} + named(0x71B89, {0x8C, 0x80, 0x91, 0x88, 0x84})), {},
     edited({{"\"MARCEL\"", "\"MARIE\""}, {"\"Jynx\"", "\"Pikachu\""}})},
    {"apply from the standard input, to another file", image("de red 1.0"),
     {"apply", "{ROM}", "-", "--output", "{DIR}/out.gb"}, 0,
     "Vermillion City\t$71B8D\t-\tSpearow\tFarfetch'd\tPATTE\t2\n"
     "Vermillion City\t$71B8D\t+\tSpearow\tFarfetch'd\tDüx\t2\n",
     "", {}, "rom.gb", {}, {{"out.gb", Written::Copy, image("de red 1.0", named(0x71B8D, {0x83, 0xC5, 0xB7}))}},
     text(R"({"trades": [{"location": "vermillion city", "nickname": "D\u00fcx"}]})"), true},
    {"apply, JSON that is not", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: line 2, column 26: syntax error while parsing object key - "
     "unexpected ','; expected string literal.\n",
     {}, "rom.gb", {}, {}, text("{\"trades\": [\n  {\"location\": \"Route 2\",, \"given\": \"Abra\"}]}")},
    {"apply, a NUL byte after the edits", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: line 1, column 51: a NUL byte, which JSON text holds nowhere (a "
     "string writes it \\u0000).\n",
     {}, "rom.gb", {}, {},
     text(std::string(R"({"trades":[{"location":"Route 2","nickname":"A"}]})") + '\0' + " garbage {{{{")},
    {"apply, an unknown species at its path", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: trades[1].given: no species is named 'Charzard' (nearest: "
     "Charizard).\n",
     {}, "rom.gb", {}, {},
     text("{\"trades\": [\n  {\"slot\": 6},\n  {\"slot\": 1, \"nickname\": \"AL\",\n   \"given\": \"Charzard\"}]}")},
    // Edits of at most 1 MiB are read.
    {"apply, edits of 1 MiB", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 0, "", "", {}, "rom.gb", {}, {},
     text("{\"trades\": []}" + std::string((1 << 20) - 14, ' '))},
    {"apply, edits of 1 MiB and a byte", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot read file {EDITS}: It is larger than 1 MiB.\n", {}, "rom.gb", {}, {},
     text("{\"trades\": []}" + std::string((1 << 20) - 13, ' '))},
    {"apply, standard input of 1 MiB and a byte", image("en red 1.0"), {"apply", "{ROM}", "-"}, 1, "",
     "kelvane-trades: Cannot read the standard input: It is larger than 1 MiB.\n", {}, "rom.gb", {}, {},
     text("{\"trades\": []}" + std::string((1 << 20) - 13, ' ')), true},
    {"apply, a nickname of 16 characters", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 2, "",
     "kelvane-trades: {EDITS}: trades[0].nickname 'ABCDEFGHIJKLMNOP' is 16 characters; Pokémon Red names hold at "
     "most 10 (--cut-nickname keeps the first 10)\n" + kHint,
     {}, "rom.gb", {}, {}, text(R"({"trades": [{"location": "Route 2", "nickname": "ABCDEFGHIJKLMNOP"}]})")},
    {"apply, five kana in Japanese Yellow, which holds four", image("jp yellow 1.0"),
     {"apply", "{ROM}", "-", "--output", "{DIR}/out.gb"}, 2, "",
     "kelvane-trades: the standard input: trades[1].nickname 'ピカチュウ' is 5 characters; Pokémon Yellow "
     "(Japanese) names hold at most 4 (--cut-nickname keeps the first 4)\n" + kHint,
     {}, "rom.gb", {}, {},
     text(R"({"trades": [{"slot": 1, "nickname": "ピカ"}, {"location": "Route 5", "nickname": "ピカチュウ"}]})"), true},
    {"apply, exactly five kana in a Japanese release of five", image("jp red 1.0"), {"apply", "{ROM}", "{EDITS}"}, 0,
     "Route 2\t$7204B\t-\tAbra\tMr. Mime\tバリバリ\t0\n"
     "Route 2\t$7204B\t+\tAbra\tMr. Mime\tピカチュウ\t0\n",
     "", {}, "rom.gb", image("jp red 1.0", named(0x7204B, {0x41, 0x85, 0x90, 0xAE, 0x82}, 5)), {},
     text(R"({"trades": [{"location": "Route 2", "nickname": "ピカチュウ"}]})")},
    {"apply --cut-nickname", image("en red 1.0"), {"apply", "{ROM}", "{EDITS}", "--cut-nickname"}, 0,
     "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
     "Route 2\t$71B89\t+\tAbra\tMr. Mime\tABCDEFGHIJ\t0\n",
     "", {}, "rom.gb",
     image("en red 1.0", named(0x71B89, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89})), {},
     text(R"({"trades": [{"location": "Route 2", "nickname": "ABCDEFGHIJKLMNOP"}]})")},
    {"apply, a surrogate pair's character the release cannot write", image("en red 1.0"),
     {"apply", "{ROM}", "{EDITS}"}, 1, "",
     "kelvane-trades: Cannot edit file {ROM}: Route 2: Pokémon Red cannot write '😀' in a nickname.\n", {}, "rom.gb",
     {}, {}, text(R"({"trades": [{"location": "Route 2", "nickname": "A\ud83d\ude00"}]})")},

    {"species --pictures, a file where the folder goes", image("en red 1.0"),
     {"species", "{ROM}", "--pictures", "{ROM}"}, 1, "", "kelvane-trades: Cannot write file {ROM}: It is not a folder.\n"},
    {"species --pictures without its folder", image("en red 1.0"), {"species", "{ROM}", "--pictures"}, 2, "",
     "kelvane-trades: --pictures: 1 required DIR missing\n" + kHint},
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
         // The cut falls seven bytes into the record at 0x71B89. The header and the record before
         // it, 0x71B7B to 0x71B88, are still there, so the game can be recognised while its table
         // is incomplete.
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
    {"an unknown option before the command", image("en red 1.0"), {"--xml=1", "list", "{ROM}"}, 2, "",
     "kelvane-trades: unknown option '--xml=1'\n" + kHint},
    {"a command's option before the command", image("en red 1.0"), {"--json", "list", "{ROM}"}, 2, "",
     "kelvane-trades: --json goes after the command it belongs to\n" + kHint},
    {"an unknown command before a command", image("en red 1.0"), {"show", "list", "{ROM}"}, 2, "",
     "kelvane-trades: unknown command 'show'\n" + kHint},
    {"list of two files", image("en red 1.0"), {"list", "{ROM}", "{MOD}"}, 2, "",
     "kelvane-trades: list takes ROM only, not also '{MOD}'\n" + kHint, image("en red 1.0")},
    {"list of two files after --", image("en red 1.0"), {"list", "--", "{ROM}", "-x.gb"}, 2, "",
     "kelvane-trades: list takes ROM only, not also '-x.gb'\n" + kHint},
    {"diff of one file", image("en red 1.0"), {"diff", "{ROM}"}, 2, "",
     "kelvane-trades: MODIFIED is required\n" + kHint},
    {"set without a change", image("en red 1.0"), {"set", "{ROM}", "route 2"}, 2, "",
     "kelvane-trades: set changes nothing without --given, --offered, --nickname or --dialog\n" + kHint},
    {"set with an option of list", image("en red 1.0"), {"set", "{ROM}", "route 2", "--json", "--given", "abra"}, 2,
     "", "kelvane-trades: set takes no --json\n" + kHint},
    {"set with an option of the program", image("en red 1.0"), {"set", "{ROM}", "route 2", "--version"}, 2, "",
     "kelvane-trades: set takes no --version\n" + kHint},
    {"an option without its value", image("en red 1.0"), {"set", "{ROM}", "route 2", "--given"}, 2, "",
     "kelvane-trades: --given: 1 required SPECIES missing\n" + kHint},
    {"an option given twice", image("en red 1.0"), {"set", "{ROM}", "route 2", "--given", "abra", "--given=mew"}, 2,
     "", "kelvane-trades: --given: At Most 1 required but received 2\n" + kHint},
    {"a switch given twice", image("en red 1.0"), {"list", "{ROM}", "--json", "--json"}, 2, "",
     "kelvane-trades: --json: At Most 1 required but received 2\n" + kHint},
    {"a switch given a value", image("en red 1.0"), {"set", "{ROM}", "route 2", "--given", "abra", "--dry-run=0"}, 2,
     "", "kelvane-trades: dry-run was given a disallowed flag override\n" + kHint},
    {"--dry-run beside --patch", image("en red 1.0"), {"apply", "{ROM}", "-", "--dry-run", "--patch", "p.ips"}, 2, "",
     "kelvane-trades: --patch excludes --dry-run\n" + kHint},
    {"--dry-run beside --output", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "abra", "--output", "out.gb", "--dry-run"}, 2, "",
     "kelvane-trades: --output excludes --dry-run\n" + kHint},
    {"--format without --patch", image("en red 1.0"),
     {"set", "{ROM}", "route 2", "--given", "abra", "--output", "out.gb", "--format", "ips"}, 2, "",
     "kelvane-trades: --format requires --patch\n" + kHint},
    {"an unknown patch format", image("en red 1.0"), {"apply", "{ROM}", "-", "--patch", "p.ips", "--format", "ups"}, 2,
     "", "kelvane-trades: unknown patch format 'ups' (ips or bps)\n" + kHint},
};

// The keys of list --json that read the game's own tables. On the images of
// the table, which hold no such tables, they read whatever bytes lie there,
// so a case that states none of them leaves them out of the comparison; the
// game images below state them.
const std::string kGameViewKeys[] = {"given_game_name", "offered_game_name", "dialog_texts"};

nlohmann::ordered_json withoutUnstatedGameView(nlohmann::ordered_json printed, const nlohmann::ordered_json& expected)
{
    // Output of another shape is returned untouched, so the comparison that follows reports the
    // difference itself instead of an exception from the indexing below.
    if (!printed.contains("trades") || !expected.contains("trades") || !printed["trades"].is_array()) return printed;
    // Trades are paired by position and the shorter list sets the end. A trade too many or too few
    // stays in the output and fails the comparison.
    for (std::size_t i = 0; i < printed["trades"].size() && i < expected["trades"].size(); ++i) {
        for (const std::string& key : kGameViewKeys) {
            // Decided for each trade and key on its own: a key the row states is compared, and one
            // it leaves out is dropped. Erasing a key that the program did not print changes
            // nothing.
            if (!expected["trades"][i].contains(key)) printed["trades"][i].erase(key);
        }
    }
    return printed;
}

TEST(KelvaneTrades, commandLines)
{
    // An EXPECT that fails lets the remaining rows run, while a failed ASSERT leaves the whole
    // test and skips them. ASSERT is therefore kept for steps the following lines cannot do
    // without.
    for (const Case& c : kCases) {
        // Adds the row's name to a failure message, which would otherwise show just the shared
        // lines of this loop.
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that the comparison of names at the end sees the files of
        // this run alone.
        const testimages::TempFolder folder;
        // The three paths exist as names for every row, but the last two files are written only
        // when the row asks for them. A placeholder can thus name a file that is not there.
        const auto rom = folder / c.romName, modified = folder / "mod.gb", edits = folder / "edits.json";
        testimages::writeFile(rom, c.rom());
        // Collects the names the folder may hold after the run. It starts with the ROM and grows
        // with the input files here and the expected outputs further down.
        std::set<std::string> names{c.romName};
        if (c.modified) {
            testimages::writeFile(modified, c.modified());
            names.insert("mod.gb");
        }
        if (c.edits) {
            // The edits start from what the program itself lists for this ROM, so rows that use
            // edited check that the output of list is accepted by apply. This run takes place
            // before the ROM's bytes and inode are recorded.
            const std::string listed = runProgram({"list", "--json", rom.string()}, folder.path()).out;
            // The unnamed stream is closed at the end of the statement, so the file is complete
            // before the program opens it. Binary mode keeps the bytes as they are, including the
            // NUL that one row puts behind its edits.
            std::ofstream(edits, std::ios::binary) << c.edits(listed);
            names.insert("edits.json");
        }
        // Used for the arguments and for the expected texts alike, so both speak of the same
        // paths. A text without placeholders comes back unchanged.
        const auto fill = [&](std::string text) {
            text = replaceAll(std::move(text), "{ROM}", rom.string());
            text = replaceAll(std::move(text), "{MOD}", modified.string());
            text = replaceAll(std::move(text), "{EDITS}", edits.string());
            return replaceAll(std::move(text), "{DIR}", folder.path().string());
        };
        std::vector<std::string> arguments;
        // The arguments are filled one by one and handed over as a list, so a location such as
        // "route 2" stays one argument with its space.
        for (const auto& argument : c.arguments) arguments.push_back(fill(argument));

        // Read back from the disk after the listing run. These bytes are what an untouched ROM is
        // compared with and the base to which the patches are applied.
        const Bytes before = testimages::readFile(rom);
        struct stat was {};
        // The inode number taken here is compared after the run. It tells a file that was replaced
        // by an equal one from a file that was left alone, which the bytes cannot show.
        ASSERT_EQ(stat(rom.c_str(), &was), 0);
        // The other rows read /dev/null, so a program that reads its standard input finds the end
        // at once and does not wait for a terminal.
        const Ending ending = runProgram(arguments, folder.path(), {.input = c.editsIn ? edits : "/dev/null"});
        // An EXPECT and not an ASSERT, so a wrong status is reported together with the output and
        // the message that explain it.
        EXPECT_EQ(ending.status, c.status);
        // JSON is compared as JSON, its keys in their order: the manual page
        // promises its shape, not its spacing.
        if (c.status == 0 && std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end()) {
            // Parsing ignores white space at the end, so the closing line feed has to be checked
            // on the raw text.
            EXPECT_TRUE(ending.out.ends_with("}\n")) << ending.out;
            // parse throws on text that is not JSON. Asking first turns that into a test failure
            // that shows the output.
            ASSERT_TRUE(nlohmann::ordered_json::accept(ending.out)) << ending.out;
            // The expected text goes in twice: once to tell which game-view keys the row states,
            // once as the value to compare with. ordered_json keeps the keys in the order they
            // were read, so two objects with the same keys in another order are not equal.
            EXPECT_EQ(withoutUnstatedGameView(nlohmann::ordered_json::parse(ending.out),
                                              nlohmann::ordered_json::parse(fill(c.out))),
                      nlohmann::ordered_json::parse(fill(c.out)));
        } else {
            // Also taken by a --json run that is expected to fail, because its output is then
            // empty and not JSON.
            EXPECT_EQ(ending.out, fill(c.out));
        }
        // Compared in full, so a run that succeeds has to leave the standard error empty: the rows
        // with status 0 state an empty text.
        EXPECT_EQ(ending.err, fill(c.err));
        // A row without romAfter falls back to the bytes read before the run. This holds for
        // refused runs, for dry runs and for runs whose result goes to another file.
        EXPECT_EQ(testimages::readFile(rom), c.romAfter ? c.romAfter() : before);
        // A ROM left as it was is not written at all: the safe save would
        // have put a new file in its place.
        struct stat is {};
        ASSERT_EQ(stat(rom.c_str(), &is), 0);
        // Rows that state romAfter are left out, since for them the file may rightly have been
        // replaced.
        if (!c.romAfter) {
            EXPECT_EQ(is.st_ino, was.st_ino) << "the ROM was written";
        }
        for (const Written& file : c.written) {
            // Added before the file is looked for, so a missing output shows up in the comparison
            // of names as well.
            names.insert(file.name);
            if (!std::filesystem::is_regular_file(folder / file.name)) {
                ADD_FAILURE() << file.name << " was not written";
                // The row's other files are still checked. Going on with this one would mean
                // reading a file that does not exist.
                continue;
            }
            const Bytes bytes = testimages::readFile(folder / file.name);
            // Both kinds of patch are applied to the ROM as it was, so made is in each case a
            // complete file to set against the row's bytes. For same.ips the patched image has to
            // equal the ROM itself, which is what a patch without records gives.
            const Bytes made = file.kind == Written::Ips   ? appliers::applyIps(before, bytes)
                               : file.kind == Written::Bps ? appliers::applyBps(before, bytes)
                                                           : bytes;
            EXPECT_EQ(made, file.bytes()) << file.name;
        }
        // Nothing else written: no stray or temporary file.
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            found.insert(entry.path().filename().string());
        }
        // Equal sets mean two things at once: no expected file is missing and no other name was
        // left behind.
        EXPECT_EQ(found, names);
    }
}

// What a folder holds: each name with its bytes, or where a link points.
std::map<std::string, Bytes> contents(const std::filesystem::path& folder)
{
    // A map sorted by name, because the order in which a folder is iterated is not specified. Two
    // states of a folder can then be compared with ==.
    std::map<std::string, Bytes> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // These two names are left out, so a comparison of the folder before and after a run does
        // not depend on them.
        if (name == "stdout" || name == "stderr") continue;
        // Asked first because reading the entry would follow the link. That would hide a link
        // replaced by a file with the same bytes, and it would fail for a link to a name that does
        // not exist yet.
        if (entry.is_symlink()) {
            const std::string target = std::filesystem::read_symlink(entry.path()).string();
            // The target's text is stored as bytes, so links and files fit the same map and a link
            // that points elsewhere after the run counts as a change.
            found[name] = Bytes(target.begin(), target.end());
        } else {
            // A file with two hard links appears under both names with the same bytes, so a write
            // through one of them shows under the other as well.
            found[name] = testimages::readFile(entry.path());
        }
    }
    return found;
}

// Route 2's given species made Jynx: the change every run below asks for.
const std::vector<std::string> kSetJynx = {"set", "rom.gb", "route 2", "--given", "jynx"};

// A file the run reads, the ROM or the edits, named every way a shell can
// name it, as --patch and as --output: a usage error, and nothing written.
// Run from the files' folder.
TEST(KelvaneTrades, aNameThatLeadsToAFileTheRunReadsIsAUsageError)
{
    const testimages::TempFolder top;
    // The files lie one level down, in "dir", so that the spelling ../dir/rom.gb leads out of the
    // working folder and back to the same file.
    const auto folder = top / "dir", rom = folder / "rom.gb", edits = folder / "edits.json";
    std::filesystem::create_directory(folder);
    testimages::writeFile(rom, facts::makeImage(facts::find("en red 1.0")));
    // A valid edit that would change the ROM. The refusal the runs expect therefore comes from the
    // destination and not from the edits.
    std::ofstream(edits, std::ios::binary) << R"({"trades": [{"location": "Route 2", "given": "Jynx"}]})";
    // Pairs the absolute path with the bare name for both files, so each gets a link that holds a
    // relative target and one that holds an absolute target.
    for (const auto& [file, name] : {std::pair{rom, std::string("rom.gb")}, std::pair{edits, std::string("edits.json")}}) {
        // A relative target is resolved from the folder the link lies in, so the bare name is
        // enough here.
        std::filesystem::create_symlink(name, folder / ("link-" + name));
        std::filesystem::create_symlink(file, folder / ("absolute-link-" + name));
    }
    const auto spellingsOf = [&](const std::string& name) {
        // Eight ways to reach one file: plain, with ./, absolute, through the parent folder,
        // through an open descriptor, through two symbolic links and through a hard link. The hard
        // link is the one name that does not exist yet; the loop below makes it for its own runs.
        // /proc/self/fd/3 works because the run is started with the file open as descriptor 3.
        return std::vector<std::string>{name,          "./" + name,         (folder / name).string(),
                                        "../dir/" + name, "/proc/self/fd/3", "link-" + name,
                                        "absolute-link-" + name, "hard-" + name};
    };
    // What the run reads: the command before the destination, its standard
    // input, the file open as descriptor 3, and how the message names it
    // ({OPTION}: what the option writes).
    struct Read {
        // Complete up to the destination: the loop adds the option and the spelling behind it.
        std::vector<std::string> command;
        // input is what the run gets as standard input, and file is the one that the spellings
        // lead to. They are the same file in the entries that take their edits from the standard
        // input.
        std::filesystem::path input, file;
        std::vector<std::string> spellings;
        // The part of the message behind "leads to". Its wording depends on whether the ROM or the
        // edits would be overwritten and on how the edits were named.
        std::string leadsTo;
    };
    // The ROM, edits named as a file, edits from "-" and edits from /dev/stdin. Only the first
    // text contains {OPTION}; replaceAll leaves the others as they are.
    const Read reads[] = {
        {kSetJynx, "/dev/null", rom, spellingsOf("rom.gb"), "the ROM being edited, which {OPTION} leaves as it is"},
        {{"apply", "rom.gb", "edits.json"}, "/dev/null", edits, spellingsOf("edits.json"),
         "the edits read from edits.json, which apply only reads"},
        // The edits from the standard input: what descriptor 0 is, by any name.
        {{"apply", "rom.gb", "-"}, edits, edits,
         [&] {
             // The lambda is called on the spot, so the longer list can be built inside the
             // initializer.
             auto spellings = spellingsOf("edits.json");
             // These two names lead to the edits only in a run whose standard input is that file,
             // so they are not part of the common spellings.
             spellings.insert(spellings.end(), {"/dev/stdin", "/proc/self/fd/0"});
             return spellings;
         }(),
         "the edits read from the standard input, which apply only reads"},
        {{"apply", "rom.gb", "/dev/stdin"}, edits, edits, {"edits.json", "/proc/self/fd/0"},
         "the edits read from /dev/stdin, which apply only reads"},
    };
    struct stat romWas {}, editsWas {};
    // Taken once for all the runs: none of them may replace either file, so the inode numbers have
    // to hold to the end of the loop.
    ASSERT_EQ(stat(rom.c_str(), &romWas), 0);
    ASSERT_EQ(stat(edits.c_str(), &editsWas), 0);
    for (const Read& read : reads) {
        for (const std::string& spelling : read.spellings) {
            // A hard link stands only for its own runs: while a file has one,
            // a save writes it in place at its own size only, which would
            // hide a write over it from the other runs.
            const bool hardLink = spelling.starts_with("hard-");
            // Made just before its runs and removed after them. Because it is a second name for
            // the same inode, no resolving of links leads from it to the original name; the
            // program has to recognise the file itself.
            if (hardLink) std::filesystem::create_hard_link(read.file, folder / spelling);
            // Taken after the hard link was made, so the link belongs to the expected state.
            const auto before = contents(folder);
            for (const std::string option : {"--patch", "--output"}) {
                std::vector<std::string> arguments = read.command;
                arguments.insert(arguments.end(), {option, spelling, "--format", "ips"});
                // --format requires --patch and would be a usage error of its own, with another
                // message. For --output the last two arguments are therefore dropped: set has 5 +
                // 4 = 9 arguments with --patch and 7 with --output.
                if (option == "--output") arguments.resize(arguments.size() - 2);
                std::string line;
                // The command line is joined for the failure message alone; the run gets the
                // separate arguments.
                for (const std::string& argument : arguments) line += argument + " ";
                SCOPED_TRACE(line + "< " + read.input.string());
                // The relative names are resolved in the files' folder, which is set as the
                // working folder, while the descriptor opens the file under test as number 3.
                const Ending ending = runProgram(arguments, top.path(),
                                                 {.input = read.input, .workingFolder = folder, .descriptor3 = read.file});
                EXPECT_EQ(ending.status, 2);
                EXPECT_EQ(ending.out, "");
                // The message repeats the spelling just as it was given, not the path it leads to,
                // so that users recognise their own argument.
                EXPECT_EQ(ending.err, "kelvane-trades: " + option + " " + spelling + " leads to " +
                                          replaceAll(read.leadsTo, "{OPTION}", option == "--patch" ? "a patch" : "--output") +
                                          "\n" + kHint);
                // Finds new files as well as changed ones, so a patch or a temporary file left
                // beside the originals would fail here.
                EXPECT_EQ(contents(folder), before);
                struct stat romIs {}, editsIs {};
                // A refused run could still put an equal file in place of the old one. The bytes
                // compared above would not show that, but a new inode number does.
                ASSERT_EQ(stat(rom.c_str(), &romIs), 0);
                ASSERT_EQ(stat(edits.c_str(), &editsIs), 0);
                EXPECT_EQ(romIs.st_ino, romWas.st_ino) << "the ROM was written";
                EXPECT_EQ(editsIs.st_ino, editsWas.st_ino) << "the edits were written";
            }
            // From here on the file has one name again, which the remaining spellings rely on.
            if (hardLink) std::filesystem::remove(folder / spelling);
        }
    }
    // One file named twice, through a link, before it exists.
    std::filesystem::create_symlink("out.gb", folder / "out-link.gb");
    // out-link.gb points to out.gb, which does not exist, so there is no inode to compare. The two
    // options have to be recognised as one file from where their names lead.
    const Ending twice =
        runProgram({"set", "rom.gb", "route 2", "--given", "jynx", "--output", "out.gb", "--patch", "out-link.gb",
                    "--format", "bps"},
                   top.path(), {.workingFolder = folder});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "kelvane-trades: --output out.gb and --patch out-link.gb lead to one file\n" + kHint);
    // The refusal must come before the first of the two files is written.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.gb"));
}

// Exit status 1 means nothing was written: every file is checked before the
// first is written, the changes are printed before that, and a second file
// that fails takes the first back. Status 3 when it cannot.
TEST(KelvaneTrades, aRefusedRunWritesNothing)
{
    const Bytes original = facts::makeImage(facts::find("en red 1.0"));
    // The one image that both the direct save and the patch have to arrive at: the ROM with Route
    // 2's first byte, its given species, changed.
    Bytes result = original;
    result.at(0x71B89) = 0x48; // Jynx
    // The two old patches differ in length for the file-size limit set below: the 300 bytes can be
    // written back under it, the 4096 bytes cannot. That decides between exit status 1 and 3.
    const Bytes oldPatch(300, 0x11), largeOldPatch(4096, 0x22);
    // The changes are printed before the first file is written. The text is therefore expected
    // from the runs that fail while writing, but not from those refused earlier.
    const std::string changes = "Route 2\t$71B89\t-\tAbra\tMr. Mime\tMARCEL\t0\n"
                                "Route 2\t$71B89\t+\tJynx\tMr. Mime\tMARCEL\t0\n";
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read;
    struct Case {
        std::string name;
        std::vector<std::string> options;
        // Runs before the folder's state is recorded, so what it sets up counts as the state
        // before the run. Most of the rows leave it empty or use it to place an old patch or
        // change the ROM's permissions.
        std::function<void(const std::filesystem::path& folder)> prepare;
        // The surroundings of the run, such as where its standard output goes or how large a file
        // it may write. The working folder is filled in by the loop.
        Setting setting;
        int status;
        std::string out, err;
        // The files that may differ, each with a test of its new bytes. What is not named here
        // must be exactly as it was, so a row with an empty map expects an unchanged folder.
        std::map<std::string, std::function<bool(const Bytes&)>> after = {}; // files that differ from before, or new
    };
    // Gives a test for exact bytes. The expected bytes are captured by value, so the test can be
    // kept in the table.
    const auto holds = [](Bytes expected) { return [expected](const Bytes& bytes) { return bytes == expected; }; };
    // Judges a patch by its result on the original image. It captures original and result by
    // reference, which works because both live as long as the table.
    const auto patchTo = [&](const Bytes& bytes) { return appliers::applyIps(original, bytes) == result; };
    // The rows follow the order of a run: the checks on the ROM, the printing of the changes, the
    // checks on the destinations, then the writing. Where an --output fails after a patch was
    // made, the old state of the patch decides: with none before it is removed, a short old one is
    // given back, and a long one that no longer fits under the limit leaves the new patch in place
    // with status 3.
    const Case cases[] = {
        {"a ROM marked read-only", {}, [&](auto& folder) { std::filesystem::permissions(folder / "rom.gb", readOnly); },
         {}, 1, "",
         "kelvane-trades: File is not writable: rom.gb: The file is read-only. Give --allow-read-only to write it all "
         "the same.\n"},
        {"a ROM marked read-only, allowed", {"--allow-read-only"},
         [&](auto& folder) { std::filesystem::permissions(folder / "rom.gb", readOnly); }, {}, 0, changes, "",
         {{"rom.gb", holds(result)}}},
        {"a standard output that cannot be written", {}, {}, {.output = "/dev/full"}, 1, "",
         "kelvane-trades: Cannot write the standard output, so nothing was written.\n"},
        {"a standard output that cannot be written, with a patch", {"--patch", "p.ips"}, {}, {.output = "/dev/full"}, 1,
         "", "kelvane-trades: Cannot write the standard output, so nothing was written.\n"},
        {"an --output that is a device, after a patch", {"--patch", "p.ips", "--output", "/dev/full"}, {}, {}, 1, "",
         "kelvane-trades: Cannot write file /dev/full: It is a device, not a regular file.\n"},
        {"an --output in a missing folder, after a patch", {"--patch", "p.ips", "--output", "gone/out.gb"}, {}, {}, 1,
         "", "kelvane-trades: Cannot write file gone/out.gb: No such file or directory.\n"},
        // A file-size limit lets the patch through and stops the output.
        {"an --output that fails: the patch made is removed", {"--patch", "p.ips", "--output", "out.gb"}, {},
         {.fileSizeLimit = 2}, 1, changes, "kelvane-trades: Cannot write file out.gb: File too large.\n"},
        {"an --output that fails: the patch there before is given back", {"--patch", "p.ips", "--output", "out.gb"},
         [&](auto& folder) { testimages::writeFile(folder / "p.ips", oldPatch); }, {.fileSizeLimit = 2}, 1, changes,
         "kelvane-trades: Cannot write file out.gb: File too large.\n"},
        {"an --output that fails, and the patch cannot be given back", {"--patch", "p.ips", "--output", "out.gb"},
         [&](auto& folder) { testimages::writeFile(folder / "p.ips", largeOldPatch); }, {.fileSizeLimit = 2}, 3,
         changes,
         "kelvane-trades: Cannot write file out.gb: File too large. p.ips was written and stays: its old content could "
         "not be written back (File too large).\n",
         {{"p.ips", patchTo}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimages::TempFolder folder;
        testimages::writeFile(folder / "rom.gb", original);
        // A row without preparation holds an empty function, and calling that would throw.
        if (c.prepare) c.prepare(folder.path());
        // Recorded after the preparation, so an old patch placed there is part of what has to come
        // back.
        const auto before = contents(folder.path());
        struct stat was {};
        ASSERT_EQ(stat((folder / "rom.gb").c_str(), &was), 0);
        // The row's options go behind the common command, and the paths in both are relative to
        // the folder of this row.
        std::vector<std::string> arguments = kSetJynx;
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Copied because the row is constant and its folder is created just now, inside the loop.
        Setting setting = c.setting;
        setting.workingFolder = folder.path();
        const Ending ending = runProgram(arguments, folder.path(), setting);
        EXPECT_EQ(ending.status, c.status);
        EXPECT_EQ(ending.out, c.out);
        EXPECT_EQ(ending.err, c.err);
        auto now = contents(folder.path());
        for (const auto& [name, check] : c.after) {
            // contains is asked first, since now[name] on a missing name would add an empty entry.
            EXPECT_TRUE(now.contains(name) && check(now[name])) << name;
            // Files with a test of their own are taken out here and from the old state below. What
            // remains on both sides is what the run had no right to touch.
            now.erase(name);
        }
        auto expected = before;
        // erase does nothing for a name that was not there before, as with a patch the run has
        // newly made.
        for (const auto& [name, check] : c.after) expected.erase(name);
        // One comparison covers files that changed, vanished or were added, and with them any
        // temporary file left by a failed write.
        EXPECT_EQ(now, expected);
        struct stat is {};
        ASSERT_EQ(stat((folder / "rom.gb").c_str(), &is), 0);
        // The allowed read-only row names rom.gb among its changes, so for it a new inode number
        // is no failure.
        if (!c.after.contains("rom.gb")) {
            EXPECT_EQ(is.st_ino, was.st_ino) << "the ROM was written";
        }
        // A file written over keeps its bits: still read-only.
        EXPECT_EQ(is.st_mode, was.st_mode);
    }
}

// --help names the commands, each command's --help its operands and
// options and no other command's, on standard output.
TEST(KelvaneTrades, helpNamesWhatEachCommandTakes)
{
    // Shared by the program's help and that of the commands, so the statuses have to be described
    // in the same words in both.
    const std::string exitStatus = "Exit status: 0 done, 1 a file or an edit refused, 2 a usage error";
    // Fragments and not the complete text, so the help may be reworded around them. The line feed
    // and two spaces ahead of a command's name match its entry in the list and not the same word
    // within a sentence.
    const std::vector<std::string> program = {"Usage: kelvane-trades [OPTIONS] [COMMAND]",
                                              "\n  list ",
                                              "\n  set ",
                                              "\n  apply ",
                                              "\n  diff ",
                                              "-h,--help",
                                              "--version",
                                              "Run 'kelvane-trades COMMAND --help'",
                                              exitStatus,
                                              "3 written in part"};
    // The options on where a result goes, expected from both set and apply. The fragments include
    // which options need or exclude one another.
    const std::vector<std::string> destination = {"--output FILE", "--patch FILE", "--format ips|bps Needs: --patch",
                                                  "--dry-run Excludes: --output --patch", "--allow-read-only",
                                                  exitStatus};
    const auto with = [](std::vector<std::string> texts, const std::vector<std::string>& more) {
        // texts is a copy, so the shared list can be joined to a command's own fragments without
        // being changed.
        texts.insert(texts.end(), more.begin(), more.end());
        return texts;
    };
    struct Help {
        // named must occur in the output and notNamed must not. The second list finds options of
        // one command that slip into the help of another.
        std::vector<std::string> arguments, named, notNamed;
    };
    // The apply entry asks for help after one of its two operands, so --help has to win over the
    // complaint about the missing one.
    const Help helps[] = {
        {{"--help"}, program, {"\n  --json", "\n  --given"}},
        {{"-h"}, program, {"\n  --json", "\n  --given"}},
        {{"list", "-h"}, {"Usage: kelvane-trades list [OPTIONS] ROM", "--json", exitStatus},
         {"\n  --given", "\n  --output"}},
        {{"set", "--help"},
         with({"Usage: kelvane-trades set [OPTIONS] ROM LOCATION", "--given SPECIES", "--offered SPECIES",
               "--nickname TEXT", "--cut-nickname Needs: --nickname"},
              destination),
         {"\n  --json", "EDITS.json"}},
        {{"apply", "rom.gb", "--help"},
         with({"Usage: kelvane-trades apply [OPTIONS] ROM EDITS.json", "leads to ROM or to EDITS.json",
               "\n  --cut-nickname "},
              destination),
         {"\n  --json", "\n  --given"}},
        {{"diff", "--help"}, {"Usage: kelvane-trades diff [OPTIONS] ORIGINAL MODIFIED", "--json", exitStatus},
         {"\n  --given", "\n  --output"}},
    };
    // Stays empty: rom.gb in the apply entry does not exist, so help has to come before a file is
    // opened.
    const testimages::TempFolder folder;
    for (const Help& help : helps) {
        // The first and the last argument are enough to tell the entries apart; an entry with one
        // argument shows it twice.
        SCOPED_TRACE(help.arguments.front() + " " + help.arguments.back());
        const Ending ending = runProgram(help.arguments, folder.path());
        EXPECT_EQ(ending.status, 0);
        // Help that was asked for is ordinary output, so nothing may go to the standard error.
        EXPECT_EQ(ending.err, "");
        for (const std::string& named : help.named) EXPECT_NE(ending.out.find(named), std::string::npos) << named;
        for (const std::string& other : help.notNamed) EXPECT_EQ(ending.out.find(other), std::string::npos) << other;
    }
}

} // namespace

namespace {

// A game image, whose tables the tool reads as the game does: Route 2 gives
// the species its texts name (a Bulbasaur for a Mew) with dialog set 1;
// Route 11 holds a dialog byte the game has no words for.
TEST(KelvaneTrades, listShowsTheGamesOwnView)
{
    // Besides the bytes it carries the names and texts that were built into them, so the test can
    // compare with what the image holds and needs no copies of its own.
    const facts::GameImage built = facts::makeGameImage(facts::find("en red 1.0"));
    Bytes bytes = built.bytes;
    const std::size_t route2 = 0x71B89, route11 = 0x71B7B;
    // The first two record bytes are set to the species that the image's trade texts speak of, so
    // that record and texts agree for dialog set 1.
    bytes.at(route2) = facts::kGivenInTexts;
    bytes.at(route2 + 1) = facts::kReceivedInTexts;
    bytes.at(route2 + 2) = 1;
    // The dialog sets are 0 to 2, so 7 has no texts. The byte is to be listed as it is, without
    // refusing the ROM.
    bytes.at(route11 + 2) = 7;
    const testimages::TempFolder folder;
    testimages::writeFile(folder / "rom.gb", bytes);

    const Ending lines = runProgram({"list", "rom.gb"}, folder.path());
    ASSERT_EQ(lines.status, 0) << lines.err;
    // Searched with its line feed, so a further field at the end of the line would fail the test.
    EXPECT_NE(lines.out.find("Route 2\t$71B89\tBulbasaur\tMew\tMARCEL\t1\n"), std::string::npos) << lines.out;
    EXPECT_NE(lines.out.find("Route 11\t$71B7B\tNidorino\tNidorina\tTERRY\t7\n"), std::string::npos) << lines.out;

    const Ending ending = runProgram({"list", "--json", "rom.gb"}, folder.path());
    ASSERT_EQ(ending.status, 0) << ending.err;
    const auto listed = nlohmann::ordered_json::parse(ending.out);
    std::map<std::string, nlohmann::ordered_json> trades;
    // Filed by location, so the checks below do not depend on the order of the listing.
    for (const auto& trade : listed["trades"]) trades[trade["location"].get<std::string>()] = trade;

    const auto& route2Listed = trades.at("Route 2");
    EXPECT_EQ(route2Listed["dialog"], 1);
    // The expected names come from the built image and not from the program's own species list, so
    // a listing that used its own names would show wherever the two differ.
    EXPECT_EQ(route2Listed["given_game_name"], built.names.at(facts::kGivenInTexts));
    EXPECT_EQ(route2Listed["offered_game_name"], built.names.at(facts::kReceivedInTexts));
    // The record holds dialog byte 1, hence the second set of texts, compared as a whole list.
    EXPECT_EQ(route2Listed["dialog_texts"], nlohmann::ordered_json(built.texts[1]));

    const auto& route11Listed = trades.at("Route 11");
    EXPECT_EQ(route11Listed["dialog"], 7);
    EXPECT_EQ(route11Listed["given_game_name"], built.names.at(0xA7)); // Nidorino
    // A dialog without words still gives a list of the usual length, with a null for each text, so
    // a script can index it the same way in both cases. The species' names are read all the same.
    EXPECT_EQ(route11Listed["dialog_texts"], nlohmann::ordered_json::parse("[null, null, null, null, null]"));
}

// `text` cut at its line feeds; the text must end in one.
std::vector<std::string> linesOf(const std::string& text)
{
    // "A\nB\n" gives "A" and "B", and an empty text gives no line. Only line feeds cut, so a
    // carriage return would stay visible inside its line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Text left behind the last line feed becomes a marked line of its own, so the mark shows in a
    // failure message and the line is not lost from the count.
    if (start != text.size()) lines.push_back(text.substr(start) + " (no line feed at the end)");
    return lines;
}

// Tabs separate fields, so there is one field more than tabs, and a header without tabs counts as
// one.
std::size_t fieldCount(const std::string& line) { return 1 + std::size_t(std::count(line.begin(), line.end(), '\t')); }

// The English games print codes 0x4F, 0x51 and 0x55 as line breaks, and a
// ROM may put them in a nickname or a species' name. Each record of the
// text output stays one line of its fields all the same: the breaks are
// written as escapes, the letters of other scripts as they are.
TEST(KelvaneTrades, aNameFromTheRomStaysOnItsLine)
{
    const facts::GameImage built = facts::makeGameImage(facts::find("en red 1.0"));
    // Kept beside the changed copy because diff needs an original to compare with.
    const Bytes clean = built.bytes;
    Bytes hostile = clean;
    // Copies the codes over the image without a check of the range, so the callers pass offsets
    // that lie well inside it. Bytes behind the codes keep their old values.
    const auto put = [&](std::size_t at, const Bytes& codes) { std::copy(codes.begin(), codes.end(), hostile.begin() + at); };
    // Nicknames (A–F at 0x80, é 0xBA, ♀ 0xF5), each ending in the terminator.
    put(0x71B89 + 3, {0x80, 0x4F, 0x81, 0x50});       // Route 2: "A\r\nB"
    put(0x71BCF + 3, {0x82, 0x51, 0x83, 0x50});       // Cerulean City: "C\r\n\r\nD"
    put(0x71BF9 + 3, {0x84, 0x55, 0x85, 0x50});       // Route 5: "E\r\nF"
    put(0x71BB3 + 3, {0xBA, 0xF5, 0x50});             // Vermillion City: "é♀"
    // The ROM's names of the first four species of the Pokédex.
    const auto name = [&](int row, const Bytes& codes) {
        // The names lie ten bytes apart in the order of the species codes, which start at 1. Row 1
        // has code 0x99, which is 153, so its name starts (153 - 1) * 10 = 1520 bytes into the
        // table. What the old name leaves behind the new terminator does not count.
        put(std::size_t(built.layout.monsterNames) + (rom::speciesIndexToCode(row) - 1u) * 10u, codes);
    };
    name(1, {0x80, 0x4F, 0x81, 0x50});
    name(2, {0x82, 0x51, 0x83, 0x50});
    name(3, {0x84, 0x55, 0x85, 0x50});
    name(4, {0xBA, 0xF5, 0x50});
    const testimages::TempFolder folder;
    testimages::writeFile(folder / "rom.gb", hostile);
    testimages::writeFile(folder / "clean.gb", clean);
    // Cerulean City holds dialog 1, so setting it to 0 is a real change and makes apply print the
    // record with its line breaks.
    std::ofstream(folder / "edits.json") << R"({"trades": [{"location": "Cerulean City", "dialog": 0}]})";

    // The double backslashes are the escapes as printed, a backslash and a letter, and not real
    // line breaks. The tabs on both sides make sure the name fills its field completely.
    const std::vector<std::string> nicknames = {"\tA\\r\\nB\t", "\tC\\r\\n\\r\\nD\t", "\tE\\r\\nF\t", "\té♀\t"};
    struct Run {
        std::vector<std::string> arguments;
        // The counts add up to the lines of the output. The header and the closing line hold one
        // field, the records as many as stated.
        std::size_t before, records, fields, after; // lines: a header, the records, a last line
        std::vector<std::string> shown;             // parts of lines, each on some line
    };
    // diff prints two lines for each of the four changed trades, hence 8 records, and closes with
    // a line on the other bytes. Its records have 7 fields against 6 in list because of the sign.
    // set and apply print no header. Both are dry runs, so rom.gb keeps its names for the runs
    // after them.
    const Run runs[] = {
        {{"list", "rom.gb"}, 1, 9, 6, 0, nicknames},
        {{"diff", "clean.gb", "rom.gb"}, 1, 8, 7, 1, nicknames},
        {{"set", "rom.gb", "route 5", "--given", "mew", "--dry-run"}, 0, 2, 7, 0,
         {"Route 5\t$71BF9\t-\tNidoran (m)\tNidoran (f)\tE\\r\\nF\t2",
          "Route 5\t$71BF9\t+\tMew\tNidoran (f)\tE\\r\\nF\t2"}},
        {{"apply", "rom.gb", "edits.json", "--dry-run"}, 0, 2, 7, 0,
         {"Cerulean City\t$71BCF\t-\tPoliwhirl\tJynx\tC\\r\\n\\r\\nD\t1",
          "Cerulean City\t$71BCF\t+\tPoliwhirl\tJynx\tC\\r\\n\\r\\nD\t0"}},
        {{"species", "rom.gb"}, 1, 151, 5, 0,
         {"\tBulbasaur\tA\\r\\nB\t", "\tIvysaur\tC\\r\\n\\r\\nD\t", "\tVenusaur\tE\\r\\nF\t", "\tCharmander\té♀\t"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.arguments.front());
        const Ending ending = runProgram(run.arguments, folder.path());
        ASSERT_EQ(ending.status, 0) << ending.err;
        // No raw carriage return may appear anywhere in the output. Raw line feeds are found by
        // the count of lines below.
        EXPECT_EQ(ending.out.find('\r'), std::string::npos) << ending.out;
        const auto lines = linesOf(ending.out);
        // A line break printed as it is would cut a record in two and raise this count.
        EXPECT_EQ(lines.size(), run.before + run.records + run.after) << ending.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Records are told by position, behind the header lines and ahead of the closing ones.
            const bool record = i >= run.before && i < run.before + run.records;
            // The count of fields also finds a record whose halves happen to make up for a missing
            // line.
            EXPECT_EQ(fieldCount(lines[i]), record ? run.fields : 1) << lines[i];
        }
        for (const std::string& part : run.shown) {
            EXPECT_NE(ending.out.find(part), std::string::npos) << part << " in\n" << ending.out;
        }
    }
}

} // namespace

namespace {

// The decoded PNG at `file` as shades 0 ... 3 (by its grey), its size, or
// nothing when libpng cannot read it as one of the four greys.
struct ReadPng {
    // shades holds one entry per pixel, row by row from the top, so it can be compared directly
    // with the picture's own shades.
    int width = 0, height = 0;
    std::vector<std::uint8_t> shades;
};
std::optional<ReadPng> readPng(const std::filesystem::path& file)
{
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    // Set between the two calls: the header has been read by now, and the format decides both the
    // buffer's size and what the pixels are converted to, here one grey byte each.
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> greys(PNG_IMAGE_SIZE(image));
    // No background and no colour map are needed, and a row stride of 0 means rows packed without
    // gaps.
    if (!png_image_finish_read(&image, nullptr, greys.data(), 0, nullptr)) return std::nullopt;
    ReadPng read{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    for (const std::uint8_t grey : greys) {
        // The position in this list is the shade: 0xFF is 0, 0xAA is 1, 0x55 is 2 and 0x00 is 3.
        const std::uint8_t greysOfShades[] = {0xFF, 0xAA, 0x55, 0x00};
        const auto shade = std::find(std::begin(greysOfShades), std::end(greysOfShades), grey);
        // Another grey makes the file unreadable for this test instead of being rounded to the
        // nearest shade, so a slightly wrong colour is not overlooked.
        if (shade == std::end(greysOfShades)) return std::nullopt;
        read.shades.push_back(static_cast<std::uint8_t>(shade - std::begin(greysOfShades)));
    }
    return read;
}

// Every species of the lists with what the core reads of it from a game
// image, and each front picture written as a PNG that decodes to the
// core's picture pixel for pixel.
TEST(KelvaneTrades, speciesAsTheRomHoldsThem)
{
    const facts::GameImage built = facts::makeGameImage(facts::find("en blue 1.0"));
    // Holds the same bytes as the rom.gb written below, so the core's answers and the program's
    // output describe one ROM.
    const rom::RomImage image(built.bytes);
    // The reference leads into the constant table of releases and stays valid for the whole test.
    const rom::Release& release = *rom::identifyRelease(image);
    const rom::GameTables tables = rom::findGameTables(image, release);
    const testimages::TempFolder folder;
    testimages::writeFile(folder / "rom.gb", built.bytes);

    // Neither pics nor pics/front exists, so the program has to create both levels of the folder.
    const Ending ending = runProgram({"species", "rom.gb", "--json", "--pictures", "pics/front"}, folder.path());
    ASSERT_EQ(ending.status, 0) << ending.err;
    const auto listed = nlohmann::ordered_json::parse(ending.out);
    EXPECT_EQ(listed["release"]["name"], "Pokémon Blue");
    const auto& species = listed["species"];
    // An ASSERT, because the loop below indexes 151 entries.
    ASSERT_EQ(species.size(), std::size_t{151});
    // A set, so two species that share a file name would leave it smaller than 151.
    std::set<std::string> files;
    // Rows of the species table count from 1 here, while the JSON list starts at 0, hence row - 1
    // for the item but row itself for the table.
    for (int row = 1; row <= 151; ++row) {
        const auto& item = species[std::size_t(row - 1)];
        const std::uint8_t code = rom::speciesIndexToCode(row);
        SCOPED_TRACE(item.dump());
        EXPECT_EQ(item["code"], code);
        // In these rows the row number is also the species' dex number, so the list has to come in
        // that order.
        EXPECT_EQ(item["dex"], row);
        EXPECT_EQ(item["name"], rom::speciesTable()[std::size_t(row)].name);
        EXPECT_EQ(item["game_name"], built.names.at(code));
        const auto picture = rom::frontPicture(image, tables, code);
        // The picture is dereferenced right below. A missing one ends the test here instead.
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(item["picture"]["width"], picture->width());
        EXPECT_EQ(item["picture"]["height"], picture->height());
        // Taken from the output and not built by the test, so the loop follows the name the
        // program gives. Two names are spelled out after the loop.
        const std::string file = item["picture"]["file"];
        files.insert(file);
        const auto read = readPng(folder / "pics/front" / file);
        ASSERT_TRUE(read.has_value()) << file;
        EXPECT_EQ(read->width, picture->width());
        EXPECT_EQ(read->height, picture->height());
        // The sizes are checked separately, because the same run of pixels could also belong to a
        // picture of another width.
        EXPECT_EQ(read->shades, picture->shades) << file;
    }
    // Row 1 as three digits, then the name in small letters.
    EXPECT_EQ(species[0]["picture"]["file"], "001-bulbasaur.png");
    // Item 28 is row 29. In "Nidoran (f)" the space and both brackets each become a hyphen, which
    // gives two in a row and one at the end.
    EXPECT_EQ(species[28]["picture"]["file"], "029-nidoran--f-.png");
    // One file per species, and nothing else in the folder.
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "pics/front")) {
        found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, files);
    // With equal sets above, this shows that the 151 species have 151 different files.
    EXPECT_EQ(files.size(), std::size_t{151});

    // The lines: the release, then one per species; no file named without
    // --pictures.
    const Ending lines = runProgram({"species", "rom.gb"}, folder.path());
    ASSERT_EQ(lines.status, 0) << lines.err;
    // Code 0x99 is the 153 that the line below starts with, followed by the dex number 1.
    const std::string bulbasaur = built.names.at(0x99);
    const auto first = rom::frontPicture(image, tables, 0x99);
    // Two checks in one: the release's name comes first, and the first species' line ends right
    // after the size, with no file name behind it.
    EXPECT_TRUE(lines.out.starts_with("Pokémon Blue\n153\t1\tBulbasaur\t" + bulbasaur + "\t" +
                                      std::to_string(first->width()) + "x" + std::to_string(first->height()) + "\n"))
        << lines.out;
    // One line for the release and 151 for the species. A name with a raw line break would raise
    // the count.
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 152);
}

} // namespace
