#pragma once

#include "platform/matter/crypto/p256.h"

namespace chip::Crypto {

/// What a node keeps in place of its passcode: the scalar w0, then the point L.
inline constexpr size_t kSpake2pVerifierSize = kP256ScalarSize + kP256PointSize;

/// The node's side of one SPAKE2+ exchange (RFC 9383, with Matter's key schedule).
class Spake2pResponder {
public:
    struct Answer {
        std::array<uint8_t, kP256PointSize> share; ///< pB
        Sha256Digest confirmation;                 ///< cB
    };

    /// Answers the commissioner's share pA, which is refused unless it is a point of the curve.
    /// `context` is the hash of the messages that came before.
    CHIP_ERROR Respond(ByteSpan context, ByteSpan verifier, ByteSpan peerShare, Answer& answer);

    /// Checks the commissioner's confirmation cA, once, and yields the shared secret Ke if the
    /// commissioner knew the passcode.
    CHIP_ERROR Confirm(ByteSpan peerConfirmation, SymmetricKey& sharedSecret);

private:
    std::array<uint8_t, kP256PointSize> mShare{};
    SymmetricKey mPeerConfirmationKey;
    SymmetricKey mSharedSecret;
    bool mAwaitingConfirmation = false;
};

} // namespace chip::Crypto
