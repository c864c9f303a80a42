#pragma once

#include "platform/matter/core/bounded_list.h"
#include "platform/matter/crypto/spake2p.h"
#include "platform/matter/secure_channel/handshake.h"

namespace chip::SecureChannel {

/// What the node needs to check a passcode.
struct PasscodeVerifier {
    /// Gives kInvalidArgument for values outside the protocol's limits.
    CHIP_ERROR Assign(ByteSpan newVerifier, ByteSpan newSalt, uint32_t newIterations);

    std::array<uint8_t, Crypto::kSpake2pVerifierSize> verifier = {};
    BoundedList<uint8_t, Crypto::kMaxPbkdfSaltSize> salt;
    uint32_t iterations = 0;
};

/// Sets up a session with a commissioner that knows the passcode.
class PaseResponder final : public Handshake {
public:
    class Owner {
    public:
        /// Null while no commissioner is let in.
        virtual const PasscodeVerifier* GetVerifier() = 0;
        virtual void OnPaseEstablished() = 0;

        /// A handshake has ended without a session. It may have tried out one passcode.
        virtual void OnPaseFailed() = 0;

    protected:
        ~Owner() = default;
    };

    void SetOwner(Owner& owner) { mOwner = &owner; }

    /// Takes the first message of a handshake.
    void OnRequest(Exchange& exchange, const Message& request);

    /// Drops the handshake that is under way, if any, without telling the owner.
    void Cancel();

private:
    void OnMessage(Exchange& exchange, const Message& message) override;
    void OnFailure(Exchange& exchange) override;

    CHIP_ERROR OnParameterRequest(Exchange& exchange, ByteSpan payload,
                                  const PasscodeVerifier& verifier);
    CHIP_ERROR OnPake1(Exchange& exchange, TLV::Element pake1, const PasscodeVerifier& verifier);
    CHIP_ERROR OnPake3(Exchange& exchange, TLV::Element pake3);
    CHIP_ERROR Advance(Exchange& exchange, const Message& message);

    Owner* mOwner = nullptr;
    Opcode mExpected = Opcode::kPake1;
    Crypto::Spake2pResponder mSpake;
};

} // namespace chip::SecureChannel
