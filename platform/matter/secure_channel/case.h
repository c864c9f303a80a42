#pragma once

#include <initializer_list>

#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/secure_channel/handshake.h"

namespace chip::SecureChannel {

/// Sets up a session with a node of one of this node's fabrics. Sessions are never resumed: an
/// offer to resume gets the full handshake, as it does from any node that has forgotten.
class CaseResponder final : public Handshake {
public:
    /// Takes the first message of a handshake.
    void OnRequest(Exchange& exchange, const Message& sigma1);

    /// Gives up the handshake under way, without a word to its initiator.
    void Abandon();

private:
    using Salt = Crypto::Secret<Crypto::kSymmetricKeySize + kRandomSize + Crypto::kP256PointSize +
                                Crypto::kSha256Size>;

    void OnMessage(Exchange& exchange, const Message& message) override;
    void OnFailure(Exchange& exchange) override;

    CHIP_ERROR OnSigma1(Exchange& exchange, ByteSpan payload);
    const Fabric* FindDestination(ByteSpan initiatorRandom, ByteSpan destination);
    CHIP_ERROR AgreeOnSecret();
    CHIP_ERROR Prove(const Fabric& fabric, ByteSpan random, MutableByteSpan& encrypted);

    CHIP_ERROR OnSigma3(Exchange& exchange, ByteSpan payload);
    CHIP_ERROR CheckProof(const Fabric& fabric, ByteSpan encrypted, Subject& peer);

    /// Fills `salt` with the identity key, `extra` and the hash of the messages so far.
    CHIP_ERROR MakeSalt(std::initializer_list<ByteSpan> extra, MutableByteSpan& salt) const;
    CHIP_ERROR DeriveKey(CharSpan name, std::initializer_list<ByteSpan> extra,
                         Crypto::SymmetricKey& key) const;
    void Forget();

    FabricIndex mFabric = kUndefinedFabricIndex;
    NodeId mLocalNodeId = kUndefinedNodeId;
    Crypto::SymmetricKey mIdentityKey;
    Crypto::Secret<Crypto::kP256ScalarSize> mSecret;
    Crypto::P256PublicKey mEphemeralKey = {};
    Crypto::P256PublicKey mPeerEphemeralKey = {};
};

} // namespace chip::SecureChannel
