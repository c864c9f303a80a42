/*
 * Carries the steps that PASE and CASE share: status reports, the initiator's parameters, replies,
 * and the turn from an agreed secret to a session. A derived responder calls Begin first, which
 * fixes both session numbers and starts the transcript. It then sends with Reply and ends in
 * Establish or Refuse. Here mExchange is set by Reply alone, so a handshake counts as under way
 * while it waits for the initiator, not while it works on a message.
 */
#include "platform/matter/secure_channel/handshake.h"

#include <algorithm>

#include "platform/matter/core/bytes.h"
#include "platform/matter/core/versions.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/system/clock.h"

namespace chip::SecureChannel {
namespace {

// The underlying type is part of the wire format: ReadStatus skips sizeof(GeneralCode), which is
// two bytes.
enum class GeneralCode : uint16_t {
    kSuccess = 0,
    kFailure = 1,
    kBusy = 8,
};

// The tags count up from 1 to 7 and go out on the wire, so a new one belongs at the end.
enum Parameter : TLV::Tag {
    kIdleInterval = 1,
    kActiveInterval,
    kActiveThreshold,
    kDataModel,
    kInteractionModel,
    kEdition,
    kPathsPerInvoke,
};

/// How long a peer that was told "busy" should wait.
constexpr uint16_t kBusyWaitMs = 2000;
constexpr uint32_t kInitiatorProcessingMs = 30'000;
constexpr uint32_t kMaxIntervalMs = 3'600'000;

// An element that yields no number gives the fallback. A number over the limit is cut, not
// refused: 5'000'000 becomes 3'600'000, one hour.
uint32_t IntervalOr(TLV::Element element, uint32_t fallback) {
    return std::min(element.Unsigned<uint32_t>().value_or(fallback), kMaxIntervalMs);
}

/// Anyone can cause a refusal with every packet, and a line takes longer to go out than that.
void LogRefusal(CHIP_ERROR reason) {
    constexpr uint32_t kPauseMs = 1000;
    // Shared by all handshakes. A refusal logged at 5000 silences the log until 6000, and refusals
    // in between leave no trace in it.
    static constinit System::Clock::Timestamp quietUntil = 0;
    if(System::Now() < quietUntil) return;
    quietUntil = System::Now() + kPauseMs;
    LogProgress(LogModule::kSecureChannel, "Refusing a handshake: %lx", Code(reason));
}

} // namespace

bool Is(const Message& message, Opcode opcode) {
    return message.protocol == Protocol::kSecureChannel &&
           message.opcode == static_cast<uint8_t>(opcode);
}

std::optional<StatusCode> ReadStatus(const Message& message) {
    // The fields are read before anything is checked. A payload that is too short shows in
    // in.Ok(), and the values read are then dropped. Bytes after the code, such as the wait in a
    // busy report, are ignored.
    ByteReader in(message.payload);
    in.Take(sizeof(GeneralCode));
    const auto protocol = static_cast<Protocol>(in.Read<uint32_t>());
    const auto code = static_cast<StatusCode>(in.Read<uint16_t>());
    const bool valid =
        Is(message, Opcode::kStatusReport) && in.Ok() && protocol == Protocol::kSecureChannel;
    return valid ? std::optional(code) : std::nullopt;
}

void SendStatus(Exchange& exchange, StatusCode code) {
    const GeneralCode general = code == StatusCode::kEstablished ? GeneralCode::kSuccess
                                : code == StatusCode::kBusy      ? GeneralCode::kBusy
                                                                 : GeneralCode::kFailure;
    // The fixed fields take 2 + 4 + 2 = 8 bytes; the wait after a busy code takes the other 2.
    std::array<uint8_t, 10> buffer;
    ByteWriter out(buffer);
    out.Put<uint16_t>(static_cast<uint16_t>(general));
    out.Put<uint32_t>(static_cast<uint32_t>(Protocol::kSecureChannel));
    out.Put<uint16_t>(static_cast<uint16_t>(code));
    if(code == StatusCode::kBusy) out.Put<uint16_t>(kBusyWaitMs);
    LogFailure(LogModule::kSecureChannel, "Sending a status report",
               exchange.Send(Protocol::kSecureChannel, static_cast<uint8_t>(Opcode::kStatusReport),
                             out.Written()));
}

std::optional<ByteSpan> BytesOfSize(TLV::Element element, size_t size) {
    const std::optional bytes = element.Bytes();
    return bytes && bytes->size() == size ? bytes : std::nullopt;
}

bool Handshake::IsUnderWayWith(const Inet::PeerAddress& initiator) const {
    if(!IsUnderWay()) return false;
    const Inet::PeerAddress& address = mExchange->GetSession().address;
    // A link-local address means something only on its own interface, so both have to match.
    return address.address == initiator.address && address.interface == initiator.interface;
}

// Overwrites the numbers and the transcript, so it must not run while another handshake is under
// way on this object.
CHIP_ERROR Handshake::Begin(Exchange& exchange, TLV::Element peerId, TLV::Element parameters) {
    // Zero stands for a number that is missing or doesn't fit 16 bits, and a zero that was really
    // sent is refused with it.
    mPeerId = peerId.Unsigned<uint16_t>().value_or(0);
    CHIP_TRY(Require(mPeerId != 0, Error::kMalformed));
    mLocalId = Sessions().NewLocalId();
    // Kept in the session of the exchange, from where Establish copies them into the new session.
    exchange.GetSession().intervals = {
        IntervalOr(parameters[kIdleInterval], kDefaultIntervals.idle),
        IntervalOr(parameters[kActiveInterval], kDefaultIntervals.active),
        IntervalOr(parameters[kActiveThreshold], kDefaultIntervals.activeThreshold),
    };
    return mTranscript.Begin();
}

void Handshake::PutParameters(TLV::Writer& out, TLV::Tag tag) {
    out.StartStruct(tag)
        .PutUnsigned(kIdleInterval, kDefaultIntervals.idle)
        .PutUnsigned(kActiveInterval, kDefaultIntervals.active)
        .PutUnsigned(kActiveThreshold, kDefaultIntervals.activeThreshold)
        .PutUnsigned(kDataModel, kDataModelRevision)
        .PutUnsigned(kInteractionModel, kInteractionModelRevision)
        .PutUnsigned(kEdition, kSpecificationVersion)
        .PutUnsigned(kPathsPerInvoke, kMaxPathsPerInvoke)
        .End();
}

CHIP_ERROR Handshake::Reply(Exchange& exchange, Opcode opcode, const TLV::Writer& payload) {
    // A writer that ran out of room is caught here, so callers can chain their Put calls without
    // checking each one.
    CHIP_TRY(Require(payload.Ok(), Error::kBufferTooSmall));
    CHIP_TRY(
        exchange.Send(Protocol::kSecureChannel, static_cast<uint8_t>(opcode), payload.Encoded()));
    exchange.Await(*this, kInitiatorProcessingMs);
    // Set only once the message has gone out: after a failed send the handshake is not under way.
    mExchange = &exchange;
    return Error::kNone;
}

CHIP_ERROR Handshake::HashTranscript(Crypto::Sha256Digest& hash) const {
    MutableByteSpan out = hash;
    return mTranscript.GetDigest(out);
}

CHIP_ERROR Handshake::Establish(Exchange& exchange, ByteSpan secret, ByteSpan salt,
                                const Subject& peer, NodeId localNodeId) {
    // The numbers have come round while this handshake waited.
    CHIP_TRY(Require(!Sessions().FindByLocalId(mLocalId), Error::kDuplicateKeyId));

    Session session{
        .localId = mLocalId,
        .peerId = mPeerId,
        .subject = peer,
        .localNodeId = localNodeId,
        .address = exchange.GetSession().address,
        .intervals = exchange.GetSession().intervals,
    };
    // One derivation fills all the keys, so the order of the fields in session.keys decides which
    // bytes become which key.
    const MutableByteSpan keys = MutableBytesOf(session.keys);
    CHIP_TRY(Crypto::HKDF_sha::HKDF_SHA256(secret, salt, AsBytes("SessionKeys"), keys));
    Sessions().Add(session);
    // Has to follow Add, which reads the keys from this local. Without it they would linger on the
    // stack.
    Crypto::ClearSecretData(keys);
    // The session is added first, because the initiator may use it as soon as this report arrives.
    // A failed send is only logged, and the session stays.
    SendStatus(exchange, StatusCode::kEstablished);

    using namespace DeviceLayer;
    const bool isPase = peer.authMode == AuthMode::kPase;
    LogProgress(LogModule::kSecureChannel, "New %s session %u", isPase ? "PASE" : "CASE", mLocalId);
    LogFailure(LogModule::kSecureChannel, "Announcing the session",
               PlatformMgr().PostEvent({
                   .type = DeviceEventType::kSecureSessionEstablished,
                   .sessionType = isPase ? SecureSessionType::kPase : SecureSessionType::kCase,
               }));
    return Error::kNone;
}

void Handshake::Refuse(Exchange& exchange, const Message& message, CHIP_ERROR reason) {
    // A report in place of the expected message needs no answer, whatever code it carries.
    if(Is(message, Opcode::kStatusReport)) {
        LogProgress(LogModule::kSecureChannel, "The initiator gave up the handshake");
        return;
    }
    LogRefusal(reason);
    // Only kNotFound has a code of its own. Every other error, even one internal to this node,
    // reaches the initiator as an invalid parameter.
    SendStatus(exchange, reason == Error::kNotFound ? StatusCode::kNoSharedTrustRoots
                                                    : StatusCode::kInvalidParameter);
}

} // namespace chip::SecureChannel
