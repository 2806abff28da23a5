#include "cli/Commands.h"

#include "cli/CommandLine.h"
#include "cli/Destination.h"
#include "cli/PictureFolder.h"
#include "cli/Shown.h"
#include "cli/StrictJson.h"
#include "cli/TradeChanges.h"
#include "cli/TradeNames.h"
#include "core/OpenDecision.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/FrontPicture.h"
#include "core/GameTables.h"
#include "core/SpeciesNames.h"
#include "core/SpeciesTable.h"
#include "core/TradeTexts.h"
#include "core/TradeListing.h"
#include "files/FileError.h"
#include "files/RomImageFile.h"
#include "files/SameFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// An image read and named: refused, by the core's open decision, unless it
// is a release we edit and holds every trade record.
struct OpenedRom {
    std::string name; // as the command line gave it
    rom::RomImage image;
    const rom::Release* release = nullptr;
    rom::FileIdentity identity = {}; // what the name led to, for the save to check
};

OpenedRom openRom(const std::string& name)
{
    OpenedRom opened{name, {}, nullptr};
    opened.identity = rom::loadImage(opened.image, name);
    const rom::OpenDecision decision = rom::decideOpen(opened.image);
    if (decision.refusal) throw rom::FileError("read", name, std::string(rom::refusalReason(*decision.refusal)));
    opened.release = decision.release;
    return opened;
}

std::string hexCode(std::uint8_t code)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

// A list line's species: its list name, or the code that has no row.
std::string speciesText(std::optional<std::uint8_t> code)
{
    if (const auto name = rom::speciesNameOf(code)) return std::string(*name);
    return code ? hexCode(*code) : "";
}

// "given": "Abra", or "given": null beside "given_code": 31 for a code with no row.
void addSpecies(Json& object, const std::string& key, std::optional<std::uint8_t> code)
{
    if (const auto name = rom::speciesNameOf(code)) {
        object[key] = *name;
        return;
    }
    object[key] = nullptr;
    if (code) object[key + "_code"] = *code;
}

// A trade as a line of list, or of diff with its mark ("-", "+").
std::string tradeLine(const rom::ShownTrade& trade, std::string_view mark = {})
{
    std::vector<std::string> fields = {std::string(trade.location.name), rom::offsetText(trade.offset)};
    if (!mark.empty()) fields.emplace_back(mark);
    fields.insert(fields.end(), {speciesText(trade.species.given), speciesText(trade.species.offered), trade.nickname,
                                 std::to_string(trade.dialog)});
    return recordLine(fields);
}

// The first line of list, diff and species: the release's name.
std::string releaseLine(const rom::Release& release)
{
    const std::string name = rom::releaseName(release);
    return recordLine(std::span(&name, 1));
}

Json tradeValuesJson(const rom::ShownTrade& trade)
{
    Json values = Json::object();
    addSpecies(values, "given", trade.species.given);
    addSpecies(values, "offered", trade.species.offered);
    values["nickname"] = trade.nickname;
    values["dialog"] = trade.dialog;
    return values;
}

Json placeJson(const rom::ShownTrade& trade)
{
    return {{"location", trade.location.name}, {"slot", trade.location.slot}, {"offset", trade.offset}};
}

Json releaseJson(const rom::Release& release)
{
    return {{"name", rom::releaseName(release)},
            {"game", rom::gameName(release.game)},
            {"language", rom::languageName(release.language)},
            {"revision", release.revision}};
}

// The document, indented, on standard output; bytes that do not form UTF-8
// (a file name can hold any) as U+FFFD, so that it is always JSON.
void printJson(const Json& document, std::ostream& out)
{
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// A species' name as the game gives it, or null where it cannot be read.
Json gameName(const rom::RomImage& image, const rom::GameTables& tables, std::optional<std::uint8_t> code)
{
    if (!code) return nullptr;
    const auto name = rom::speciesName(image, tables, *code);
    return name ? Json(*name) : Json(nullptr);
}

// What the trader of the trade's stored dialog set says, in the game's
// order: always five entries, each null where the byte names no set or the
// text cannot be read, so that a script finds the same shape for every trade.
Json dialogTexts(const rom::RomImage& image, const rom::GameTables& tables, const rom::ShownTrade& trade)
{
    Json texts = Json::array();
    for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
        Json text = nullptr;
        if (rom::namesDialogSet(trade.dialog) && trade.species.given && trade.species.offered) {
            const auto read = rom::readTradeText(image, tables, trade.dialog, static_cast<rom::TradeTextKind>(kind),
                                                 *trade.species.given, *trade.species.offered);
            if (read) text = rom::textOf(tables.release, *read);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

void list(const Arguments& arguments, std::ostream& out)
{
    const OpenedRom rom = openRom(arguments.rom);
    const auto trades = rom::showTrades(rom.image, *rom.release);
    if (!arguments.json) {
        out << releaseLine(*rom.release);
        for (const auto& trade : trades) out << tradeLine(trade);
        return;
    }
    Json listed = {{"file", rom.name}, {"release", releaseJson(*rom.release)}, {"trades", Json::array()}};
    const rom::GameTables tables = rom::findGameTables(rom.image, *rom.release);
    for (const auto& trade : trades) {
        Json item = placeJson(trade);
        item.update(tradeValuesJson(trade));
        item["given_game_name"] = gameName(rom.image, tables, trade.species.given);
        item["offered_game_name"] = gameName(rom.image, tables, trade.species.offered);
        item["dialog_texts"] = dialogTexts(rom.image, tables, trade);
        listed["trades"].push_back(std::move(item));
    }
    printJson(listed, out);
}

const rom::ShownTrade& shownAt(const std::vector<rom::ShownTrade>& trades, const rom::TradeLocation& location)
{
    return *std::find_if(trades.begin(), trades.end(),
                         [&](const rom::ShownTrade& trade) { return trade.location.slot == location.slot; });
}

// Each listed trade that differs, as a "-" line and a "+" line.
std::string differenceLines(const rom::RomImage& before, const rom::RomImage& after, const rom::Release& release,
                            const std::vector<rom::TradeLocation>& differing)
{
    const auto was = rom::showTrades(before, release);
    const auto is = rom::showTrades(after, release);
    std::string lines;
    for (const auto& location : differing) {
        lines += tradeLine(shownAt(was, location), "-") + tradeLine(shownAt(is, location), "+");
    }
    return lines;
}

void diff(const Arguments& arguments, std::ostream& out)
{
    const OpenedRom original = openRom(arguments.rom);
    const OpenedRom modified = openRom(arguments.modified);
    if (modified.release != original.release) {
        throw rom::FileError("compare", modified.name,
                             "It holds " + rom::releaseName(*modified.release) + ", and " + original.name + " " +
                                 rom::releaseName(*original.release));
    }
    const rom::Release& release = *original.release;
    const auto differences = rom::compareTrades(original.image, modified.image, release);

    if (!arguments.json) {
        out << releaseLine(release)
            << differenceLines(original.image, modified.image, release, differences.trades)
            << "Other bytes: " << (differences.otherBytes ? "differ" : "same") << '\n';
        return;
    }
    const auto before = rom::showTrades(original.image, release);
    const auto after = rom::showTrades(modified.image, release);
    Json compared = {{"original", original.name},
                     {"modified", modified.name},
                     {"release", releaseJson(release)},
                     {"trades", Json::array()}};
    for (const auto& location : differences.trades) {
        const auto& was = shownAt(before, location);
        Json item = placeJson(was);
        item["original"] = tradeValuesJson(was);
        item["modified"] = tradeValuesJson(shownAt(after, location));
        compared["trades"].push_back(std::move(item));
    }
    compared["other_bytes_differ"] = differences.otherBytes;
    printJson(compared, out);
}

// Where set and apply write, read and checked before any file is.
Destination destinationOf(const Arguments& arguments)
{
    Destination destination{.output = arguments.output,
                            .patch = arguments.patch,
                            .dryRun = arguments.dryRun,
                            .allowReadOnly = arguments.allowReadOnly};
    if (arguments.format) destination.format = parsePatchFormat(*arguments.format);
    checkDestination(destination);
    return destination;
}

// A name too long for the release is refused unless --cut-nickname: the
// window's box cuts it under the user's eyes, a command line would cut it
// unseen.
rom::LongName longNameOf(const Arguments& arguments)
{
    return arguments.cutNickname ? rom::LongName::Cut : rom::LongName::Refuse;
}

// Makes the changes through the core's edit, checks where the result goes,
// prints each changed trade, then writes the result where `destination`
// says. The printed changes reach standard output before any file is
// written, so a run that cannot tell what it changed changes nothing. A ROM
// the changes leave as it is is not written; --output and --patch still are.
void edit(const OpenedRom& rom, std::span<const TradeChange> changes, rom::LongName longName,
          const Destination& destination, std::ostream& out)
{
    rom::RomImage result;
    try {
        result = applyChanges(*rom.release, rom.image, changes, longName);
    } catch (const EditRefused& refused) {
        throw rom::FileError("edit", rom.name, refused.what());
    }
    const auto differences = rom::compareTrades(rom.image, result, *rom.release);
    const bool writes = !differences.trades.empty() || destination.output || destination.patch;
    if (writes) checkTargets(destination, rom.name, rom.identity);
    out << differenceLines(rom.image, result, *rom.release, differences.trades);
    out.flush();
    if (!out) throw std::runtime_error("Cannot write the standard output, so nothing was written.");
    if (writes) deliver(destination, rom.name, rom.identity, rom.image.bytes(), result.bytes());
}

void set(const Arguments& arguments, std::ostream& out)
{
    if (!arguments.given && !arguments.offered && !arguments.nickname && !arguments.dialog) {
        throw UsageError("set changes nothing without --given, --offered, --nickname or --dialog");
    }
    const Destination destination = destinationOf(arguments);
    const OpenedRom rom = openRom(arguments.rom);
    TradeChange change;
    try {
        change = {findLocation(*rom.release, arguments.location),
                  arguments.given ? std::optional(findSpecies(*arguments.given)) : std::nullopt,
                  arguments.offered ? std::optional(findSpecies(*arguments.offered)) : std::nullopt,
                  arguments.nickname,
                  arguments.dialog ? std::optional(static_cast<std::uint8_t>(*arguments.dialog)) : std::nullopt};
    } catch (const UnknownName& unknown) {
        throw rom::FileError("edit", rom.name, unknown.what());
    }
    edit(rom, std::span(&change, 1), longNameOf(arguments), destination, out);
}

// The largest edits file read: a list is a few kilobytes.
constexpr std::size_t kLargestEdits = std::size_t{1} << 20;

std::string readEditsText(std::istream& in, const std::string& name)
{
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLargestEdits) throw std::runtime_error("Cannot read " + name + ":\nIt is larger than 1 MiB.");
    }
    if (in.bad()) throw std::runtime_error("Cannot read " + name + ":\nThe system could not read it.");
    return text;
}

// The file the edits are read from, which no file the run writes may be:
// by its name, or for the standard input by what descriptor 0 is, which
// `in` reads in the program.
ReadFile editsFileOf(const std::string& editsFile)
{
    const std::string leadsTo = ", which apply only reads";
    if (editsFile == "-") {
        auto read = rom::locateOpened(0);
        if (read && !read->isRegularFile()) read.reset();
        return {"the edits read from the standard input" + leadsTo, std::nullopt, read};
    }
    std::optional<rom::FileLocation> read;
    try {
        read = rom::locate(editsFile);
    } catch (const rom::FileError&) {
        // Read, and gone since: its name is looked up again at the check.
    }
    return {"the edits read from " + shown(editsFile) + leadsTo, editsFile, read};
}

void apply(const Arguments& arguments, std::istream& in, std::ostream& out)
{
    Destination destination = destinationOf(arguments);
    const OpenedRom rom = openRom(arguments.rom);
    const std::string& editsFile = arguments.edits;
    const bool standardInput = editsFile == "-";
    const std::string name = standardInput ? "the standard input" : "file " + editsFile;
    std::ifstream file;
    if (!standardInput) {
        file.open(editsFile, std::ios::binary);
        if (!file) throw rom::FileError("read", editsFile, std::strerror(errno));
        if (std::filesystem::is_directory(editsFile)) throw rom::FileError("read", editsFile, "It is a folder");
    }
    destination.readFiles.push_back(editsFileOf(editsFile));
    const std::string text = readEditsText(standardInput ? in : file, name);
    std::vector<TradeChange> changes;
    try {
        changes = readEdits(readJson(text), *rom.release, rom.image);
    } catch (const JsonError& error) {
        throw std::runtime_error("Cannot read " + name + ":\n" + error.what() + ".");
    }
    try {
        edit(rom, changes, longNameOf(arguments), destination, out);
    } catch (const NameTooLong& tooLong) {
        throw NameTooLong((standardInput ? std::string("the standard input") : shown(editsFile)) + ": " + tooLong.what());
    }
}

// A picture's file name: the Pokédex number in three digits and the list
// name lower-cased, each other character than a letter or digit as '-'
// ("029-nidoran--f-.png"), so that every name is a plain file name.
std::string pictureFileName(int dex, std::string_view name)
{
    char number[8];
    std::snprintf(number, sizeof number, "%03d-", dex);
    std::string file = number;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        file += std::isalnum(byte) && byte < 0x80 ? static_cast<char>(std::tolower(byte)) : '-';
    }
    return file + ".png";
}

void species(const Arguments& arguments, std::ostream& out)
{
    const OpenedRom rom = openRom(arguments.rom);
    const rom::GameTables tables = rom::findGameTables(rom.image, *rom.release);

    Json listed = {{"release", releaseJson(*rom.release)}, {"species", Json::array()}};
    std::string lines = releaseLine(*rom.release);
    std::vector<PictureFile> pictures;
    const auto& table = rom::speciesTable();
    // Row 0 stands for no species; the rows after it are the Pokédex's order.
    for (int row = 1; row < rom::kSpeciesCount; ++row) {
        const rom::Species& species = table[static_cast<std::size_t>(row)];
        const auto name = rom::speciesName(rom.image, tables, species.code);
        auto picture = rom::frontPicture(rom.image, tables, species.code);
        Json item = {{"code", species.code}, {"dex", row}, {"name", species.name},
                     {"game_name", name ? Json(*name) : Json(nullptr)}};
        std::vector<std::string> fields = {std::to_string(species.code), std::to_string(row),
                                           std::string(species.name), name ? *name : "", ""};
        if (picture) {
            Json size = {{"width", picture->width()}, {"height", picture->height()}};
            fields.back() = std::to_string(picture->width()) + 'x' + std::to_string(picture->height());
            if (arguments.pictures) {
                const std::string file = pictureFileName(row, species.name);
                size["file"] = file;
                fields.push_back(file);
                pictures.push_back({file, std::move(*picture)});
            }
            item["picture"] = std::move(size);
        } else {
            item["picture"] = nullptr;
        }
        listed["species"].push_back(std::move(item));
        lines += recordLine(fields);
    }
    // Every picture checked and written apart, then what was listed printed
    // and flushed, and only then the pictures put at their names: a run
    // that fails before that leaves the folder as it was.
    std::optional<PictureFolder> folder;
    if (arguments.pictures) folder.emplace(*arguments.pictures, rom.name, rom.identity, pictures);
    if (arguments.json) {
        printJson(listed, out);
    } else {
        out << lines;
    }
    if (!folder) return;
    out.flush();
    if (!out) throw std::runtime_error("Cannot write the standard output, so nothing was written.");
    folder->moveIn();
}

void runCommand(const Arguments& arguments, std::istream& in, std::ostream& out)
{
    switch (arguments.command) {
    case Command::List: return list(arguments, out);
    case Command::Set: return set(arguments, out);
    case Command::Apply: return apply(arguments, in, out);
    case Command::Diff: return diff(arguments, out);
    case Command::Species: return species(arguments, out);
    }
}

} // namespace

int run(std::span<const std::string> arguments, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        const Arguments read = readArguments(arguments);
        if (read.printed) {
            out << *read.printed;
        } else {
            runCommand(read, in, out);
        }
    } catch (const UsageError& error) {
        err << kProgram << ": " << messageLine(error.what()) << "\nTry '" << kProgram << " --help' for more information.\n";
        return kUsage;
    } catch (const WrittenInPart& error) {
        err << kProgram << ": " << messageLine(error.what()) << '\n';
        return kWrittenInPart;
    } catch (const std::exception& error) { // a file or an edit refused, above all (rom::FileError)
        err << kProgram << ": " << messageLine(error.what()) << '\n';
        return kRefused;
    }
    out.flush();
    if (!out) {
        err << kProgram << ": Cannot write the standard output.\n";
        return kRefused;
    }
    return kDone;
}

} // namespace cli
