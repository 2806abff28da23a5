#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace rom {

// Why a reader of the game's data gives nothing, or stops short.
enum class ReadProblem {
    TableNotFound,         // the release does not say where the table lies, and the image holds none like it
    OutsideImage,          // the data, or an address leading to it, lies outside the image or its bank
    NoSuchSpecies,         // the code names no species: 0, past the tables, or Pokédex number 0
    BadPictureSize,        // a size nibble of 0 or above 7, or a picture of another size than its entry says
    PictureCutShort,       // the packed picture ends before the picture is whole
    NoSuchDialogSet,       // a dialog value the game has no texts for
    NoTextEnd,             // a text that does not end within the bound
    FarTextInFarText,      // a text run from another one runs a third
    UnknownTextCommand,    // a command or code no trade text uses, or that the release does not have
    UnknownName,           // a text names a RAM address other than the two species'
    NotInFont,             // a code the font has no tile for
    NoEvolutionEnd,        // a species' evolution entries that do not end within the bound
    UnknownEvolutionKind,  // an evolution entry of a kind the games do not have
    TradeEvolutionUnknown, // what the release's game evolves a traded Pokémon into is not known
};

// A short English sentence for the problem, for messages.
std::string_view problemText(ReadProblem problem);

// What a reader gives: a value, or the problem that left it without one.
template <class T>
class GameRead {
public:
    // Not explicit, so that a reader returns its value or its problem as it is.
    GameRead(T value) : value_(std::move(value)) {}
    GameRead(ReadProblem problem) : problem_(problem) {}

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::optional<T>& value() const { return value_; }
    // The problem, when there is no value.
    std::optional<ReadProblem> problem() const { return value_ ? std::nullopt : std::optional(problem_); }

private:
    std::optional<T> value_;
    ReadProblem problem_ = ReadProblem::TableNotFound;
};

} // namespace rom
