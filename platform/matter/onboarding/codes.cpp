#include "platform/matter/onboarding/codes.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/matter/core/bytes.h"
#include "platform/matter/device/identity.h"

namespace chip {
namespace {

struct Secrets {
    uint16_t discriminator = 0;
    uint32_t passcode = 0;
};

bool IsValidPasscode(uint32_t passcode) {
    const bool oneDigitRepeated = passcode % 11111111 == 0;
    return passcode <= 99999999 && !oneDigitRepeated && passcode != 12345678 &&
           passcode != 87654321;
}

CHIP_ERROR LoadSecrets(Secrets& secrets) {
    DeviceLayer::CommissionableDataProvider& data = *DeviceLayer::GetCommissionableDataProvider();
    CHIP_TRY(data.GetSetupDiscriminator(secrets.discriminator));
    CHIP_TRY(data.GetSetupPasscode(secrets.passcode));
    return Require(secrets.discriminator <= 0xFFF && IsValidPasscode(secrets.passcode),
                   Error::kInvalidArgument);
}

/// The 88 bits of a QR code, filled from the least significant bit of the first byte.
class QrPayload {
public:
    QrPayload& Add(uint32_t value, size_t width) {
        for(size_t i = 0; i < width; ++i, ++mBits) {
            mBytes[mBits / 8] |= static_cast<uint8_t>((value >> i & 1) << mBits % 8);
        }
        return *this;
    }

    ByteSpan Bytes() const { return mBytes; }

private:
    std::array<uint8_t, 11> mBytes{};
    size_t mBits = 0;
};

/// Three bytes make five characters, and the last two or one make four or two.
void PutBase38(ByteWriter& out, ByteSpan bytes) {
    constexpr CharSpan kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.";
    constexpr size_t kCharactersFor[] = {0, 2, 4, 5};
    for(ByteReader in(bytes); !in.Rest().empty();) {
        const size_t size = std::min<size_t>(in.Rest().size(), 3);
        auto value = static_cast<uint32_t>(in.ReadNumber(size));
        for(uint8_t& character : out.Reserve(kCharactersFor[size])) {
            character = static_cast<uint8_t>(kAlphabet[value % kAlphabet.size()]);
            value /= kAlphabet.size();
        }
    }
}

/// The product in the dihedral group of order 10, where 0 to 4 turn and 5 to 9 mirror a pentagon.
unsigned Dihedral(unsigned a, unsigned b) {
    const unsigned turn = (a < 5 ? a + b : a + 10 - b) % 5;
    return (a < 5) == (b < 5) ? turn : turn + 5;
}

/// Verhoeff's check digit, which catches any one wrong digit and any two neighbours swapped.
char CheckDigit(CharSpan digits) {
    constexpr uint8_t kPermutation[] = {1, 5, 7, 6, 2, 8, 3, 0, 9, 4};
    unsigned sum = 0;
    for(size_t place = 1; place <= digits.size(); ++place) {
        auto digit = static_cast<unsigned>(digits[digits.size() - place] - '0');
        for(size_t i = 0; i < place; ++i) {
            digit = kPermutation[digit];
        }
        sum = Dihedral(sum, digit);
    }
    const unsigned inverse = sum < 5 ? (5 - sum) % 5 : sum;
    return static_cast<char>('0' + inverse);
}

} // namespace

CHIP_ERROR GetQRCode(MutableCharSpan code, RendezvousFlags rendezvous) {
    constexpr uint32_t kVersion = 0;
    constexpr uint32_t kStandardFlow = 0;

    Secrets secrets;
    uint16_t vendor = 0;
    uint16_t product = 0;
    CHIP_TRY(LoadSecrets(secrets));
    CHIP_TRY(DeviceLayer::GetDeviceInstanceInfoProvider()->GetVendorId(vendor));
    CHIP_TRY(DeviceLayer::GetDeviceInstanceInfoProvider()->GetProductId(product));

    QrPayload payload;
    payload.Add(kVersion, 3).Add(vendor, 16).Add(product, 16).Add(kStandardFlow, 2);
    payload.Add(static_cast<uint8_t>(rendezvous), 8);
    payload.Add(secrets.discriminator, 12).Add(secrets.passcode, 27);

    std::array<uint8_t, 22> text;
    ByteWriter out(text);
    PutBase38(out.PutBytes(AsBytes("MT:")), payload.Bytes());
    return CopyText(AsText(out.Written()), code);
}

CHIP_ERROR GetManualPairingCode(MutableCharSpan code, RendezvousFlags) {
    Secrets secrets;
    CHIP_TRY(LoadSecrets(secrets));

    // The code has room for only the top four bits of the discriminator, and splits them in two.
    const uint32_t top = secrets.discriminator >> 8;
    const uint32_t first = top >> 2;
    const uint32_t second = (top & 3) << 14 | (secrets.passcode & 0x3FFF);
    const uint32_t third = secrets.passcode >> 14;

    constexpr size_t kDigits = 10;
    std::array<char, 16> text{};
    snprintf(text.data(), text.size(), "%01lu%05lu%04lu", first, second, third);
    text[kDigits] = CheckDigit({text.data(), kDigits});
    return CopyText(text.data(), code);
}

} // namespace chip
