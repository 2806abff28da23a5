/*
 * Turns bank addresses into file offsets and offsets into banks, reads stored addresses and picks
 * a species' picture bank.
 */
#include "core/GameData.h"

namespace rom {

std::optional<Offset> bankOffset(int bank, std::uint16_t address)
{
    if (address < kBankWindowStart || address > kBankWindowEnd) return std::nullopt;
    // Bank 2 with address 0x4010 gives 2 * 0x4000 + 0x10 = 0x8010.
    return bank * kBankSize + (address - kBankWindowStart);
}

int bankOf(Offset offset) { return offset / kBankSize; }

std::optional<std::uint16_t> readAddress(const RomImage& image, Offset at)
{
    const auto low = image.readByte(at);
    const auto high = image.readByte(at + 1);
    if (!low || !high) return std::nullopt;
    return static_cast<std::uint16_t>(*high << 8 | *low);
}

std::optional<std::uint8_t> pictureBank(const GameData& data, std::uint8_t code)
{
    // The first rule that matches wins, so Below rules need rising limits and nothing after an
    // Otherwise rule is reached.
    for (const PictureBankRule& rule : data.pictureBanks) {
        switch (rule.test) {
        case PictureBankRule::Test::Equal:
            if (code == rule.code) return rule.bank;
            break;
        case PictureBankRule::Test::Below:
            if (code < rule.code) return rule.bank;
            break;
        case PictureBankRule::Test::Otherwise: return rule.bank;
        }
    }
    return std::nullopt;
}

} // namespace rom
