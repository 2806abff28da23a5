/*
 * Turns what a trader says in a game image into readable text. readTradeText follows two levels of
 * addresses to a script, and runTextScript interprets that script into codes in which line breaks,
 * names and gaps are marks. textOf then decodes the codes as UTF-8 with the release's characters,
 * and firstSentence cuts one line out of the result. One ScriptRunner holds the text and the byte
 * count of a run, so nested scripts add to the same output and share one limit. A script that
 * fails keeps what was read so far, closed by an unshown mark and a reason.
 */
#include "core/TradeTexts.h"

#include "core/CharacterSets.h"
#include "core/SpeciesNames.h"
#include "core/TradeRecords.h"

#include <algorithm>
#include <array>
#include <span>

namespace rom {

namespace {

// Script commands.
constexpr std::uint8_t kStringCommand = 0x00;
constexpr std::uint8_t kRamNameCommand = 0x01;
constexpr std::uint8_t kFarTextCommand = 0x17;
// The same value as kStringEnd: what the byte means depends on whether script or string reads it.
// In 0x50 0x50 the first can close a string and the second then ends the script.
constexpr std::uint8_t kScriptEnd = 0x50;
// Commands that wait, pause or play a sound: nothing to show.
constexpr std::array<std::uint8_t, 13> kSilentCommands{0x06, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x10,
                                                       0x11, 0x12, 0x13, 0x14, 0x15, 0x16};

// Codes inside a string.
constexpr std::uint8_t kStringEnd = 0x50;
constexpr std::uint8_t kLine = 0x4F;
constexpr std::uint8_t kNext = 0x4E;
constexpr std::uint8_t kParagraph = 0x51;
constexpr std::uint8_t kContinue = 0x55;
constexpr std::uint8_t kPlayer = 0x52;
constexpr std::uint8_t kRival = 0x53;
constexpr std::uint8_t kPokemonWord = 0x54;
constexpr std::uint8_t kEllipsisWord = 0x56;
constexpr std::uint8_t kWord4A = 0x4A;
constexpr std::uint8_t kDone = 0x57;
constexpr std::uint8_t kPrompt = 0x58;
constexpr std::uint8_t kEllipsisTile = 0x75;
// Below this, a code is a control code unless the release draws it as a
// voiced kana.
constexpr std::uint8_t kFirstTileCode = 0x60;

// Both ends of a run belong to it. A release without runs has no voiced kana, so there every code
// below kFirstTileCode is a control code.
bool isVoicedKana(const GameData& data, std::uint8_t code)
{
    return std::any_of(data.voicedKana.begin(), data.voicedKana.end(),
                       [code](const VoicedKana& run) { return code >= run.first && code <= run.last; });
}

class ScriptRunner {
public:
    ScriptRunner(const RomImage& image, const GameData& data, const TextNames& names)
        : image_(image), data_(data), names_(names)
    {
    }

    // Good for one call per runner, since the text is moved out and read_ is not set back. The
    // outcome can be dropped because stop has already put the reason in text_.cutShort.
    TradeText run(Offset at)
    {
        script(at, false);
        return std::move(text_);
    }

private:
    enum class Outcome { Ended, Stopped };
    // Commands: the string closed and the script goes on. ScriptDone: a code in the string ended
    // the script as well.
    enum class StringEnd { Commands, ScriptDone, Stopped };

    // The script from `at` up to its end; inside a far text, no other.
    Outcome script(Offset at, bool far)
    {
        // The first offset past the bank that holds `at`. With banks of 0x4000 bytes, a script at
        // 0x5000 gets the bound 0x8000.
        const Offset bankEnd = (at / kBankSize + 1) * kBankSize;
        for (;;) {
            const auto command = next(at, bankEnd);
            if (!command) return Outcome::Stopped;
            if (*command == kScriptEnd) return Outcome::Ended;
            if (*command == kStringCommand) {
                switch (string(at, bankEnd)) {
                case StringEnd::Commands: continue;
                // In a far text this ends only the far script; the one that called it goes on with
                // its next command.
                case StringEnd::ScriptDone: return Outcome::Ended;
                case StringEnd::Stopped: return Outcome::Stopped;
                }
            }
            if (*command == kRamNameCommand) {
                const auto address = word(at, bankEnd);
                if (!address) return Outcome::Stopped;
                if (!ramName(*address)) return stop(ReadProblem::UnknownName);
                continue;
            }
            // Where data_.farTexts is not set, this byte matches no branch and ends in the stop at
            // the bottom of the loop.
            if (*command == kFarTextCommand && data_.farTexts) {
                const auto address = word(at, bankEnd);
                const auto bank = address ? next(at, bankEnd) : std::nullopt;
                if (!bank) return Outcome::Stopped;
                // Checked only after the operands are read, so a script cut off inside them
                // reports that reason instead.
                if (far) return stop(ReadProblem::FarTextInFarText);
                const auto target = bankOffset(*bank, *address);
                if (!target) return stop(ReadProblem::OutsideImage);
                // The far script works on its own copy of the offset and its own bank's end, so
                // this one resumes after the bank byte. A stop in there has already left its mark
                // and reason and is only passed on.
                if (script(*target, true) == Outcome::Stopped) return Outcome::Stopped;
                continue;
            }
            // Only the command byte is skipped, and the byte after it is read as the next command.
            // A command with operands must not join the list, or its operands would run as
            // commands.
            if (std::find(kSilentCommands.begin(), kSilentCommands.end(), *command) != kSilentCommands.end()) {
                continue;
            }
            // The length of an unknown command is unknown too, so there is no offset to go on
            // from.
            return stop(ReadProblem::UnknownTextCommand);
        }
    }

    // Moves the caller's offset along, so that after a closed string the script continues right
    // behind it.
    StringEnd string(Offset& at, Offset bankEnd)
    {
        for (;;) {
            const auto code = next(at, bankEnd);
            if (!code) return StringEnd::Stopped;
            // In this switch `continue` fetches the next code, while `break` means the code cannot
            // be shown and leads to the stop below.
            switch (*code) {
            case kStringEnd: return StringEnd::Commands;
            case kDone:
            case kPrompt: return StringEnd::ScriptDone;
            case kLine:
            case kNext:
            case kContinue: text_.codes.push_back(kNewLineMark); continue;
            case kParagraph: text_.codes.push_back(kNewBoxMark); continue;
            case kPlayer: text_.codes.push_back(kPlayerMark); continue;
            case kRival: text_.codes.push_back(kRivalMark); continue;
            case kPokemonWord: append(data_.pokemonWord); continue;
            // Two tiles, each of which textOf writes as the release's ellipsis.
            case kEllipsisWord: text_.codes.insert(text_.codes.end(), 2, kEllipsisTile); continue;
            case kWord4A:
                if (data_.code4AWord.empty()) break;
                append(data_.code4AWord);
                continue;
            default:
                // With a voiced run from 0x26 to 0x34, code 0x2A is kept as a character; without
                // one it stops the text. The values of the marks are all taken by the cases above,
                // so a code pushed here is never mistaken for a mark.
                if (*code < kFirstTileCode && !isVoicedKana(data_, *code)) break;
                text_.codes.push_back(*code);
                continue;
            }
            stop(ReadProblem::UnknownTextCommand);
            return StringEnd::Stopped;
        }
    }

    // False means an address that is neither name's, which stops the script. A known address whose
    // name is missing only leaves an unshown mark, and the text goes on. If both addresses were
    // equal, the received name would win.
    bool ramName(std::uint16_t address)
    {
        const std::optional<std::vector<std::uint8_t>>* name = nullptr;
        if (address == data_.givenNameRam) name = &names_.given;
        if (address == data_.receivedNameRam) name = &names_.received;
        if (!name) return false;
        if (*name) {
            append(**name);
        } else {
            text_.codes.push_back(kUnshownMark);
        }
        return true;
    }

    void append(std::span<const std::uint8_t> codes)
    {
        text_.codes.insert(text_.codes.end(), codes.begin(), codes.end());
    }

    // The next script byte, inside the image, the script's bank and the bound.
    std::optional<std::uint8_t> next(Offset& at, Offset bankEnd)
    {
        // Counts bytes read from the image, not codes added to the text. The bank's end bounds
        // each script but not the sum of the far texts one script can call; this limit does.
        if (read_ == kLongestTextScript) {
            stop(ReadProblem::NoTextEnd);
            return std::nullopt;
        }
        const auto byte = at < bankEnd ? image_.readByte(at) : std::nullopt;
        if (!byte) {
            stop(ReadProblem::OutsideImage);
            return std::nullopt;
        }
        ++read_;
        ++at;
        return byte;
    }

    // The low byte comes first: 0x34 then 0x52 gives 0x5234. When the low byte fails the high one
    // is not tried, so only one stop is recorded.
    std::optional<std::uint16_t> word(Offset& at, Offset bankEnd)
    {
        const auto low = next(at, bankEnd);
        const auto high = low ? next(at, bankEnd) : std::nullopt;
        if (!high) return std::nullopt;
        return static_cast<std::uint16_t>(*high << 8 | *low);
    }

    // Callers must return at once after this, so that the text ends in a single mark and cutShort
    // keeps the first reason.
    Outcome stop(ReadProblem problem)
    {
        text_.codes.push_back(kUnshownMark);
        text_.cutShort = problem;
        return Outcome::Stopped;
    }

    // These are references, so the image, the data and the names must outlive the runner.
    const RomImage& image_;
    const GameData& data_;
    const TextNames& names_;
    TradeText text_;
    int read_ = 0;
};

std::optional<std::vector<std::uint8_t>> nameCodes(const RomImage& image, const GameTables& tables,
                                                   std::optional<std::uint8_t> species)
{
    if (!species) return std::nullopt;
    return speciesNameCodes(image, tables, *species).value();
}

} // namespace

std::optional<std::uint8_t> readDialogByte(const RomImage& image, Offset tradeOffset)
{
    return image.readByte(tradeOffset + kDialogByte);
}

bool namesDialogSet(std::uint8_t dialog) { return dialog < kDialogSets; }

TradeText runTextScript(const RomImage& image, const GameData& data, Offset at, const TextNames& names)
{
    return ScriptRunner(image, data, names).run(at);
}

GameRead<TradeText> readTradeText(const RomImage& image, const GameTables& tables, std::uint8_t dialogSet,
                                  TradeTextKind kind, std::optional<std::uint8_t> givenSpecies,
                                  std::optional<std::uint8_t> receivedSpecies)
{
    // The set is an index into the table, so it is checked before anything is read with it.
    if (!namesDialogSet(dialogSet)) return ReadProblem::NoSuchDialogSet;
    if (!tables.tradeTextPointers) return ReadProblem::TableNotFound;
    // Every address of the table and of the sets' lists lies in the table's bank.
    const int bank = bankOf(*tables.tradeTextPointers);
    // The table holds one address per set, and each set's list one per kind. With two-byte
    // addresses, set 2 and Thanks (3) read the table at +4 and the list at +6. A failed step
    // leaves the later ones empty, so one check at the end covers them all.
    const auto setAddress = readAddress(image, *tables.tradeTextPointers + dialogSet * kAddressBytes);
    const auto set = setAddress ? bankOffset(bank, *setAddress) : std::nullopt;
    const auto textAddress = set ? readAddress(image, *set + static_cast<int>(kind) * kAddressBytes) : std::nullopt;
    const auto text = textAddress ? bankOffset(bank, *textAddress) : std::nullopt;
    if (!text) return ReadProblem::OutsideImage;
    const TextNames names{nameCodes(image, tables, givenSpecies), nameCodes(image, tables, receivedSpecies)};
    return runTextScript(image, tables.data(), *text, names);
}

std::string textOf(const Release& release, const TradeText& text)
{
    std::string shown;
    std::vector<std::uint8_t> characters;
    // Runs of characters are decoded together, so shared kana take the
    // script of their neighbours.
    const auto flush = [&] {
        shown += decodeName(release.characterSet, characters);
        characters.clear();
    };
    for (const std::uint8_t code : text.codes) {
        std::string_view mark;
        switch (code) {
        case kNewLineMark: mark = "\n"; break;
        case kNewBoxMark: mark = "\n\n"; break;
        case kPlayerMark: mark = kPlayerStandIn; break;
        case kRivalMark: mark = kRivalStandIn; break;
        case kUnshownMark: mark = kUnshownStandIn; break;
        // A tile rather than a mark, but the release gives its own text for it, so it does not go
        // through decodeName.
        case kEllipsisTile: mark = release.gameData.ellipsis; break;
        default: characters.push_back(code); continue;
        }
        // The characters waiting from before the mark must go out first, or the mark would
        // overtake them.
        flush();
        shown += mark;
    }
    flush();
    return shown;
}

std::string firstSentence(std::string_view text)
{
    static constexpr std::string_view kMarks[] = {".", "!", "?", "\u3002", "\uFF01", "\uFF1F"};
    // The length in bytes of the mark at `at`, 0 for none: 1 for the ASCII marks, 3 for the
    // full-width ones.
    const auto markAt = [&](std::size_t at) -> std::size_t {
        for (const std::string_view mark : kMarks) {
            if (text.substr(at, mark.size()) == mark) return mark.size();
        }
        return 0;
    };
    std::string sentence;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            // A line or box break reads as one blank.
            while (at < text.size() && text[at] == '\n') ++at;
            // Breaks at the start or the end leave no blank: "\nHi\nyou\n" becomes "Hi you".
            if (!sentence.empty() && at < text.size()) sentence += ' ';
            continue;
        }
        if (markAt(at) != 0) {
            // A run of marks is taken whole. In "Wait...what? Yes" the dots have a letter behind
            // them and stay inside the sentence, while the question mark stands before a blank and
            // ends it.
            std::size_t end = at;
            bool fullWidth = false;
            while (end < text.size() && markAt(end) != 0) {
                // Overwritten at each step, so the last mark of the run decides.
                fullWidth = markAt(end) > 1;
                end += markAt(end);
            }
            sentence += text.substr(at, end - at);
            at = end;
            // Kana texts put no blank between sentences.
            if (fullWidth || at == text.size() || text[at] == ' ' || text[at] == '\n') break;
            continue;
        }
        // Copying single bytes keeps longer characters whole, as no mark can match in the middle
        // of another UTF-8 character.
        sentence += text[at++];
    }
    return sentence;
}

} // namespace rom
