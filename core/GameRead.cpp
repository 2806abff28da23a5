/*
 * Turns a ReadProblem into one fixed English sentence, the text behind the problem a GameRead
 * carries when it has no value.
 */
#include "core/GameRead.h"

namespace rom {

// The views point at string literals, so they stay valid for the whole run and a caller may keep
// them without copying.
std::string_view problemText(ReadProblem problem)
{
    // Without a default case, a compiler that warns about unhandled enumerators can point out a
    // ReadProblem added without its sentence.
    switch (problem) {
    case ReadProblem::TableNotFound: return "The ROM holds no table of this kind where this release keeps it.";
    case ReadProblem::OutsideImage:
        return "The data, or an address leading to it, lies outside the ROM or past the end of its bank.";
    case ReadProblem::NoSuchSpecies: return "The code names no species.";
    case ReadProblem::BadPictureSize: return "The picture's size is not one the game can draw.";
    case ReadProblem::PictureCutShort: return "The packed picture ends before the picture is whole.";
    case ReadProblem::NoSuchDialogSet: return "The game has no trader's words for this dialog value.";
    case ReadProblem::NoTextEnd: return "The text does not end.";
    case ReadProblem::FarTextInFarText: return "The text runs a text that runs another.";
    case ReadProblem::UnknownTextCommand: return "The text holds a code no trade text uses.";
    case ReadProblem::UnknownName: return "The text names something other than the two species.";
    case ReadProblem::NotInFont: return "The font has no tile for this code.";
    case ReadProblem::NoEvolutionEnd: return "The species' evolution entries do not end.";
    case ReadProblem::UnknownEvolutionKind:
        return "The species' evolution entries hold a kind of evolution the game does not have.";
    case ReadProblem::TradeEvolutionUnknown:
        return "The game's rule for evolving a traded Pok\u00e9mon is not known for this release.";
    }
    // Reached only by a value that matches no case; the caller then gets an empty view.
    return {};
}

} // namespace rom
