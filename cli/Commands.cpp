#include "Commands.h"

#include "CommandLine.h"
#include "FileError.h"
#include "Json.h"
#include "Release.h"
#include "RomImage.h"
#include "SpeciesTable.h"
#include "TradeListing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

namespace cli {

namespace {

// An image read and named: refused unless it is a release we edit and holds
// every trade record, as the window refuses it.
struct OpenedRom {
    std::string name; // as the command line gave it
    rom::RomImage image;
    const rom::Release* release = nullptr;
};

OpenedRom openRom(const std::string& name)
{
    OpenedRom opened{name, {}, nullptr};
    opened.image.load(name);
    opened.release = rom::identifyRelease(opened.image);
    if (!opened.release) throw rom::FileError("read", name, "It is no Pokémon Red, Blue or Yellow ROM");
    if (!rom::holdsEveryTradeRecord(opened.image, *opened.release)) {
        throw rom::FileError("read", name, "It ends before its trade records");
    }
    return opened;
}

std::optional<std::string_view> speciesName(std::optional<std::uint8_t> code)
{
    const auto index = code ? rom::codeToSpeciesIndex(*code) : std::nullopt;
    if (!index) return std::nullopt;
    return rom::speciesTable()[static_cast<std::size_t>(*index)].name;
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
    if (const auto name = speciesName(code)) return std::string(*name);
    return code ? hexCode(*code) : "";
}

// `"given": "Abra"`, or `"given": null, "given_code": 31` for a code with no row.
std::string speciesJson(std::string_view key, std::optional<std::uint8_t> code)
{
    const std::string field = jsonString(key) + ": ";
    if (const auto name = speciesName(code)) return field + jsonString(*name);
    if (!code) return field + "null";
    return field + "null, " + jsonString(std::string(key) + "_code") + ": " + std::to_string(*code);
}

std::string tradeLine(const rom::ShownTrade& trade, std::string_view mark = {})
{
    std::string line = std::string(trade.location.name) + '\t' + rom::offsetText(trade.offset) + '\t';
    if (!mark.empty()) line += std::string(mark) + '\t';
    return line + speciesText(trade.species.given) + '\t' + speciesText(trade.species.offered) + '\t' +
           trade.nickname + '\n';
}

std::string tradeValuesJson(const rom::ShownTrade& trade)
{
    return speciesJson("given", trade.species.given) + ", " + speciesJson("offered", trade.species.offered) +
           ", \"nickname\": " + jsonString(trade.nickname);
}

std::string placeJson(const rom::ShownTrade& trade)
{
    return "\"location\": " + jsonString(trade.location.name) + ", \"slot\": " + std::to_string(trade.location.slot) +
           ", \"offset\": " + std::to_string(trade.offset);
}

std::string releaseJson(const rom::Release& release)
{
    return "{\"name\": " + jsonString(rom::releaseName(release)) + ", \"game\": " +
           jsonString(rom::gameName(release.game)) + ", \"language\": " +
           jsonString(rom::languageName(release.language)) + ", \"revision\": " + jsonString(release.revision) + "}";
}

// The items of a JSON array, one a line.
std::string jsonLines(const std::vector<std::string>& items)
{
    if (items.empty()) return "[]";
    std::string array = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) array += "    " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return array + "  ]";
}

void list(const Arguments& arguments, std::ostream& out)
{
    const OpenedRom rom = openRom(arguments.words[1]);
    const auto trades = rom::showTrades(rom.image, *rom.release);
    if (!arguments.json) {
        out << rom::releaseName(*rom.release) << '\n';
        for (const auto& trade : trades) out << tradeLine(trade);
        return;
    }
    std::vector<std::string> items;
    for (const auto& trade : trades) items.push_back("{" + placeJson(trade) + ", " + tradeValuesJson(trade) + "}");
    out << "{\n  \"file\": " << jsonString(rom.name) << ",\n  \"release\": " << releaseJson(*rom.release)
        << ",\n  \"trades\": " << jsonLines(items) << "\n}\n";
}

void diff(const Arguments& arguments, std::ostream& out)
{
    const OpenedRom original = openRom(arguments.words[1]);
    const OpenedRom modified = openRom(arguments.words[2]);
    if (modified.release != original.release) {
        throw rom::FileError("compare", modified.name,
                             "It holds " + rom::releaseName(*modified.release) + ", and " + original.name + " " +
                                 rom::releaseName(*original.release));
    }
    const rom::Release& release = *original.release;
    const auto differences = rom::compareTrades(original.image, modified.image, release);
    const auto before = rom::showTrades(original.image, release);
    const auto after = rom::showTrades(modified.image, release);
    const auto shown = [&](const std::vector<rom::ShownTrade>& trades, const rom::TradeLocation& location) {
        return *std::find_if(trades.begin(), trades.end(),
                             [&](const rom::ShownTrade& trade) { return trade.location.slot == location.slot; });
    };

    if (!arguments.json) {
        out << rom::releaseName(release) << '\n';
        for (const auto& location : differences.trades) {
            out << tradeLine(shown(before, location), "-") << tradeLine(shown(after, location), "+");
        }
        out << "Other bytes: " << (differences.otherBytes ? "differ" : "same") << '\n';
        return;
    }
    std::vector<std::string> items;
    for (const auto& location : differences.trades) {
        const auto& was = shown(before, location);
        items.push_back("{" + placeJson(was) + ", \"original\": {" + tradeValuesJson(was) + "}, \"modified\": {" +
                        tradeValuesJson(shown(after, location)) + "}}");
    }
    out << "{\n  \"original\": " << jsonString(original.name) << ",\n  \"modified\": " << jsonString(modified.name)
        << ",\n  \"release\": " << releaseJson(release) << ",\n  \"trades\": " << jsonLines(items)
        << ",\n  \"other_bytes_differ\": " << (differences.otherBytes ? "true" : "false") << "\n}\n";
}

// The commands, each with the operands it takes after its name.
struct Command {
    std::string_view name;
    std::size_t operands;
    std::function<void(const Arguments&, std::ostream&)> run;
};

const Command kCommands[] = {
    {"list", 1, list},
    {"diff", 2, diff},
};

const Command& findCommand(const Arguments& arguments)
{
    if (arguments.words.empty()) throw UsageError("no command given");
    const std::string& name = arguments.words.front();
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& known) { return known.name == name; });
    if (command == std::end(kCommands)) throw UsageError("unknown command '" + name + "'");
    if (arguments.words.size() - 1 != command->operands) {
        throw UsageError(name + " takes " + std::to_string(command->operands) + (command->operands == 1 ? " file" : " files") +
                         ", not " + std::to_string(arguments.words.size() - 1));
    }
    return *command;
}

// A message on one line, whatever line breaks the core put in it.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

int run(std::span<const std::string> arguments, std::ostream& out, std::ostream& err)
{
    try {
        const Arguments read = readArguments(arguments);
        if (read.help) {
            out << helpText();
        } else if (read.version) {
            out << kProgram << ' ' << KELVANE_VERSION << '\n';
        } else {
            findCommand(read).run(read, out);
        }
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.what() << "\nTry '" << kProgram << " --help' for more information.\n";
        return kUsage;
    } catch (const std::exception& error) { // a file refused, above all (rom::FileError)
        err << kProgram << ": " << oneLine(error.what()) << '\n';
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
