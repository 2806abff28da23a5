#include "cli/CommandLine.h"

#include "cli/Shown.h"
#include "core/TradeRecords.h"
#include "core/Version.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <vector>

namespace cli {

namespace {

// Every text below is what --help prints: descriptions are broken into
// lines that fit 80 columns beside the names' column.
constexpr std::size_t kNameColumn = 22;

const std::string kExitStatus = "Exit status: 0 done, 1 a file or an edit refused, 2 a usage error (after\n"
                                "either, nothing was written), 3 written in part: a file written, the next\n"
                                "refused, and the first could not be taken back; or pictures put in place,\n"
                                "and the next could not be.";

const std::string kRom = "the ROM image: a regular file of at most 8 MiB that\n"
                         "holds a Pokémon Red, Green, Blue or Yellow release and\n"
                         "every one of its trade records";

// A switch: at most once, and without a value (--dry-run=0 is refused,
// not read as "no"). CLI11 lets a switch repeat unless told.
CLI::Option* addSwitch(CLI::App& command, const char* name, bool& value, const std::string& description)
{
    return command.add_flag(name, value, description)
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->disable_flag_override();
}

// The options of set and apply that say where the result goes, and what
// they exclude or need; `notWritten` ends the help's sentence on the files
// no --output or --patch may lead to.
void addDestination(CLI::App& command, Arguments& read, const std::string& notWritten)
{
    const std::string group = "Where the result goes";
    CLI::Option* output = command.add_option("--output", read.output,
                                             "writes the result to FILE, another file than ROM,\n"
                                             "leaving ROM as it is")
                              ->type_name("FILE")
                              ->group(group);
    CLI::Option* patch = command.add_option("--patch", read.patch,
                                            "writes an IPS or BPS patch from ROM to the result,\n"
                                            "by FILE's extension (.ips, .bps) or --format")
                             ->type_name("FILE")
                             ->group(group);
    command.add_option("--format", read.format, "the patch's format, in any case")
        ->type_name("ips|bps")
        ->group(group)
        ->needs(patch);
    addSwitch(command, "--dry-run", read.dryRun, "writes nothing")->group(group)->excludes(output)->excludes(patch);
    addSwitch(command, "--allow-read-only", read.allowReadOnly,
              "writes over a file (ROM, FILE) marked read-only, one\n"
              "whose permission bits give no write access (root\n"
              "included); refused without it")
        ->group(group);
    command.footer("By default the result goes over ROM: a synced temporary file exchanged\n"
                   "with it, or the changed bytes in place where that would change its owner,\n"
                   "links or attributes; not at all when nothing changes. --output and\n"
                   "--patch are written even then. Files are told apart by the file a name\n"
                   "leads to (links, hard links and /proc/self/fd followed): an --output or\n" +
                   notWritten + "\n\n" + kExitStatus);
}

void addOperand(CLI::App& command, const char* name, std::string& value, const std::string& description)
{
    command.add_option(name, value, description)->type_name("")->required();
}

void addJson(CLI::App& command, Arguments& read)
{
    addSwitch(command, "--json", read.json, "prints one JSON object instead of lines (its keys:\n"
                                            "kelvane-trades(1))");
}

void declareList(CLI::App& list, Arguments& read)
{
    addOperand(list, "ROM", read.rom, kRom);
    addJson(list, read);
}

// --cut-nickname, of set and apply.
CLI::Option* addCutNickname(CLI::App& command, Arguments& read)
{
    return addSwitch(command, "--cut-nickname", read.cutNickname,
                     "cuts a nickname longer than the release holds to its\n"
                     "first characters, as the window's name box does,\n"
                     "instead of refusing it");
}

void declareSet(CLI::App& set, Arguments& read)
{
    addOperand(set, "ROM", read.rom, kRom);
    addOperand(set, "LOCATION", read.location,
               "a location as list names it, in any case (\"route 2\"),\n"
               "or slot:N, the record at slot N of the release's table\n"
               "(N in digits, 0 to 9)");
    const std::string changes = "Changes (one at least)";
    set.add_option("--given", read.given,
                   "the species the player gives, by its list name,\n"
                   "ignoring case, spaces and punctuation (\"mr mime\",\n"
                   "farfetchd, \"nidoran f\")")
        ->type_name("SPECIES")
        ->group(changes);
    set.add_option("--offered", read.offered, "the species offered, named as --given names it")
        ->type_name("SPECIES")
        ->group(changes);
    CLI::Option* nickname = set.add_option("--nickname", read.nickname,
                                           "the offered Pokémon's name: its leading spaces dropped,\n"
                                           "at most the characters the game shows (ten, or four\n"
                                           "or five kana); a longer name, or one with a character\n"
                                           "the release cannot write, is refused")
                                ->type_name("TEXT")
                                ->group(changes);
    addCutNickname(set, read)->group(changes)->needs(nickname);
    set.add_option("--dialog", read.dialog,
                   "the set of words the trader says, 0, 1 or 2 (list\n"
                   "--json's dialog_texts shows them)")
        ->type_name("N")
        ->check(CLI::Range(0, rom::kDialogSets - 1))
        ->group(changes);
    addDestination(set, read, "--patch that leads to ROM, or both to one file, is a usage error.");
}

void declareApply(CLI::App& apply, Arguments& read)
{
    addOperand(apply, "ROM", read.rom, kRom);
    addOperand(apply, "EDITS.json", read.edits,
               "the edits: list --json's object, any of its keys per\n"
               "trade (kelvane-trades(1)), UTF-8, at most 1 MiB; -\n"
               "reads the standard input");
    addCutNickname(apply, read);
    addDestination(apply, read,
                   "--patch that leads to ROM or to EDITS.json (for -, to the file the\n"
                   "standard input is), or both to one file, is a usage error.");
}

void declareDiff(CLI::App& diff, Arguments& read)
{
    addOperand(diff, "ORIGINAL", read.rom, "the image as it was");
    addOperand(diff, "MODIFIED", read.modified, "the image as it is now");
    addJson(diff, read);
}

void declareSpecies(CLI::App& species, Arguments& read)
{
    addOperand(species, "ROM", read.rom, kRom);
    addJson(species, read);
    species.add_option("--pictures", read.pictures,
                       "writes each species' front picture to DIR as a PNG\n"
                       "(001-bulbasaur.png), DIR made when missing; a name\n"
                       "that leads to the ROM or holds no regular file is\n"
                       "refused, and the pictures take their names only once\n"
                       "the lines are printed")
        ->type_name("DIR");
}

// The commands: what --help says of each, and the declaration of its
// operands and options.
struct CommandDeclaration {
    Command command;
    const char* name;
    const char* description;
    void (*declare)(CLI::App& command, Arguments& read);
};

const CommandDeclaration kCommands[] = {
    {Command::List, "list",
     "prints the release, then one line per trade location\n"
     "in the release's list order: location, record offset,\n"
     "the Pokémon the player gives, the one offered, its\n"
     "nickname, its dialog byte (separated by tabs); a\n"
     "species by its list name, a code that names none as\n"
     "0x and two digits",
     declareList},
    {Command::Set, "set",
     "changes one trade, prints it as it was and as it is\n"
     "now (as diff does), then writes the result",
     declareSet},
    {Command::Apply, "apply",
     "changes many trades in one write, from edits in the\n"
     "form list --json prints, then prints them as set does\n"
     "and writes the result",
     declareApply},
    {Command::Diff, "diff",
     "prints the release, then the trades whose species,\n"
     "dialog or name bytes differ between two images of one\n"
     "release, each as a - line and a + line, then whether\n"
     "any other byte differs",
     declareDiff},
    {Command::Species, "species",
     "prints the release, then one line per species of the\n"
     "lists: its code, Pokédex number, list name, the name\n"
     "the ROM gives it and its front picture's size\n"
     "(separated by tabs)",
     declareSpecies},
};

// When a command's operands and options are declared: at once, or when the
// parse reaches the command (CLI11 calls its pre-parse callback before it
// reads the command's arguments), so that a run spends no time on the
// options of the commands it does not run.
enum class Declare { Now, WhenReached };

// The program and its commands: what they read, what --help prints, and
// what the parse refuses.
void declare(CLI::App& app, Arguments& read, Declare when)
{
    app.get_formatter()->column_width(kNameColumn);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("REQUIRED", "");
    app.get_formatter()->label("Positionals", "Operands");
    app.set_help_flag("-h,--help", "prints this help (or the command's) and exits");
    app.set_version_flag("--version", std::string(kProgram) + " " + kelvane::kVersion, "prints the version and exits");
    app.footer("Run 'kelvane-trades COMMAND --help' for a command's operands and options,\n"
               "and see kelvane-trades(1) for the form of the output.\n\n" +
               kExitStatus);
    // What the declarations leave unread is refused by readArguments, with
    // the argument named.
    app.allow_extras();
    app.require_subcommand(0, 1);
    // Every option at most once.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    for (const CommandDeclaration& command : kCommands) {
        CLI::App* added = app.add_subcommand(command.name, command.description)->group("Commands");
        added->footer(kExitStatus);
        if (when == Declare::Now) {
            command.declare(*added, read);
        } else {
            added->preparse_callback([added, &read, &command](std::size_t) { command.declare(*added, read); });
        }
    }
}

enum class OptionKind { None, Switch, Valued };

// What `name` is among the options of the program and of every command.
OptionKind kindOfOption(const std::string& name)
{
    Arguments unread;
    CLI::App every;
    declare(every, unread, Declare::Now);
    const CLI::Option* option = every.get_option_no_throw(name);
    for (const CLI::App* command : every.get_subcommands({})) {
        if (!option) option = command->get_option_no_throw(name);
    }
    if (!option) return OptionKind::None;
    return option->get_type_size() == 0 ? OptionKind::Switch : OptionKind::Valued;
}

bool isOption(const std::string& name) { return kindOfOption(name) != OptionKind::None; }

// The arguments as CLI11 takes them: last first, and an option's empty value
// ("--nickname=") as an argument of its own. CLI11 reads "--nickname=" as
// the option with its value still to come and would take the next argument
// for it, so that "--nickname= --dry-run" would write "--dry-run".
std::vector<std::string> argumentsForParse(std::span<const std::string> arguments)
{
    std::vector<std::string> split;
    bool options = true;
    for (const std::string& argument : arguments) {
        options = options && argument != "--";
        const std::string name = argument.substr(0, argument.size() - 1);
        if (options && argument.starts_with("--") && argument.ends_with('=') && name.find('=') == std::string::npos &&
            kindOfOption(name) == OptionKind::Valued) {
            split.insert(split.end(), {name, ""});
        } else {
            split.push_back(argument);
        }
    }
    return {split.rbegin(), split.rend()};
}

std::string operandNames(const CLI::App& command)
{
    std::string names;
    for (const CLI::Option* operand : command.get_options([](const CLI::Option* o) { return o->get_positional(); })) {
        names += (names.empty() ? "" : " ") + operand->get_name();
    }
    return names;
}

// The first of the arguments a parse left unread, past the "--" that CLI11
// keeps there (what follows it is operands), and whether it is an option.
struct Unread {
    std::string argument;
    bool option;
    std::string optionName() const { return argument.substr(0, argument.find('=')); }
};

std::optional<Unread> firstUnread(std::vector<std::string> unread)
{
    const bool marked = !unread.empty() && unread.front() == "--";
    if (marked) unread.erase(unread.begin());
    if (unread.empty()) return std::nullopt;
    const std::string& first = unread.front();
    return Unread{first, !marked && first.size() > 1 && first.starts_with('-')};
}

// Refuses the first argument the declarations left unread: before the
// command, an unknown command or option, or a command's option; after it,
// an option the command does not take, or an operand past its own.
void refuseUnread(const CLI::App& app, const CLI::App* command)
{
    if (const auto unread = firstUnread(app.remaining())) {
        if (!unread->option) throw UsageError("unknown command '" + shown(unread->argument, kLongestWordShown) + "'");
        if (isOption(unread->optionName())) {
            throw UsageError(unread->optionName() + " goes after the command it belongs to");
        }
        throw UsageError("unknown option '" + shown(unread->argument, kLongestWordShown) + "'");
    }
    if (!command) throw UsageError("no command given");
    if (const auto unread = firstUnread(command->remaining())) {
        if (!unread->option) {
            throw UsageError(command->get_name() + " takes " + operandNames(*command) + " only, not also '" +
                             shown(unread->argument, kLongestWordShown) + "'");
        }
        if (isOption(unread->optionName())) {
            throw UsageError(command->get_name() + " takes no " + unread->optionName());
        }
        throw UsageError("unknown option '" + shown(unread->argument, kLongestWordShown) + "'");
    }
}

} // namespace

Arguments readArguments(std::span<const std::string> arguments)
{
    Arguments read;
    CLI::App app("The in-game trades of Pokémon Red, Blue and Yellow ROM images: list them,\n"
                 "change them, compare two images, show the species as the ROM holds them.",
                 std::string(kProgram));
    declare(app, read, Declare::WhenReached);
    std::vector<std::string> parsed = argumentsForParse(arguments);
    try {
        app.parse(parsed);
    } catch (const CLI::CallForHelp&) {
        read.printed = app.help();
        return read;
    } catch (const CLI::CallForVersion& version) {
        read.printed = std::string(version.what()) + "\n";
        return read;
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    const auto commands = app.get_subcommands();
    refuseUnread(app, commands.empty() ? nullptr : commands.front());
    for (const CommandDeclaration& command : kCommands) {
        if (command.name == commands.front()->get_name()) read.command = command.command;
    }
    return read;
}

} // namespace cli
