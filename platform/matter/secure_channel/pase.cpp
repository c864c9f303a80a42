/*
 * Answers a passcode handshake in three steps: the parameter request, Pake1 and Pake3. OnRequest
 * takes the first; the others come through OnMessage, and Advance admits only the one that
 * mExpected names. The owner is asked for the verifier at each step, so withdrawing it stops a
 * handshake midway. The owner hears of success, and of failures after the first reply. mSpake
 * carries the state from Pake1 to Pake3 and is reset when the handshake ends.
 */
#include "platform/matter/secure_channel/pase.h"

#include <algorithm>
#include <utility>

namespace chip::SecureChannel {
namespace {

constexpr uint32_t kMinIterations = 1000;
constexpr uint32_t kMaxIterations = 100'000;

namespace Request {
enum : TLV::Tag {
    kRandom = 1,
    kSessionId,
    kPasscodeId,
    kHasPbkdf,
    kParameters
};
} // namespace Request
namespace Response {
enum : TLV::Tag {
    kInitiatorRandom = 1,
    kRandom,
    kSessionId,
    kPbkdf,
    kParameters
};
} // namespace Response
namespace Pbkdf {
enum : TLV::Tag {
    kIterations = 1,
    kSalt
};
} // namespace Pbkdf
namespace Pake {
// Tags of three different messages, which is why 1 appears twice: it is the share in Pake1 and
// Pake2, but the confirmation in Pake3.
enum : TLV::Tag {
    kShare = 1,
    kResponderConfirmation = 2,
    kInitiatorConfirmation = 1
};
} // namespace Pake

} // namespace

CHIP_ERROR PasscodeVerifier::Assign(ByteSpan newVerifier, ByteSpan newSalt,
                                    uint32_t newIterations) {
    // salt.Assign comes last because it writes: a wrong verifier size or an iteration count of 999
    // is refused before anything changes. Its result also covers a salt that is too long.
    CHIP_TRY(Require(newVerifier.size() == verifier.size() && newIterations >= kMinIterations &&
                         newIterations <= kMaxIterations &&
                         newSalt.size() >= Crypto::kMinPbkdfSaltSize && salt.Assign(newSalt),
                     Error::kInvalidArgument));
    std::ranges::copy(newVerifier, verifier.begin());
    iterations = newIterations;
    return Error::kNone;
}

void PaseResponder::OnRequest(Exchange& exchange, const Message& request) {
    const PasscodeVerifier* const verifier = mOwner->GetVerifier();
    if(!verifier) return Refuse(exchange, request, Error::kIncorrectState);
    if(IsUnderWay()) return SendStatus(exchange, StatusCode::kBusy);

    // A failure here is refused without telling the owner, since no passcode has been tried yet.
    const CHIP_ERROR error = OnParameterRequest(exchange, request.payload, *verifier);
    if(Failed(error)) Refuse(exchange, request, error);
}

void PaseResponder::Cancel() {
    // mExchange is cleared before Close runs, so the handshake no longer counts as under way
    // during that call.
    if(Exchange* const exchange = std::exchange(mExchange, nullptr)) exchange->Close();
    mSpake = {};
}

void PaseResponder::OnMessage(Exchange& exchange, const Message& message) {
    // The wait is over. Reply sets mExchange again if the step succeeds and expects another
    // message; after Pake3 it stays null.
    mExchange = nullptr;
    const CHIP_ERROR error = Advance(exchange, message);
    if(Failed(error)) {
        Refuse(exchange, message, error);
        // Any failure counts, including an unexpected opcode or a status report by which the
        // initiator gives up.
        OnFailure(exchange);
    }
}

// Silence counts too: Pake2 alone tells the initiator whether its guess was right.
void PaseResponder::OnFailure(Exchange&) {
    // Still set when the exchange itself reports the failure. The state is cleared before the
    // owner is told, so the owner finds the responder free.
    mExchange = nullptr;
    mSpake = {};
    mOwner->OnPaseFailed();
}

CHIP_ERROR PaseResponder::Advance(Exchange& exchange, const Message& message) {
    const PasscodeVerifier* const verifier = mOwner->GetVerifier();
    CHIP_TRY(Require(verifier && Is(message, mExpected), Error::kIncorrectState));
    const TLV::Element body = TLV::Element::Parse(message.payload);
    return mExpected == Opcode::kPake1 ? OnPake1(exchange, body, *verifier)
                                       : OnPake3(exchange, body);
}

CHIP_ERROR PaseResponder::OnParameterRequest(Exchange& exchange, ByteSpan payload,
                                             const PasscodeVerifier& verifier) {
    const TLV::Element request = TLV::Element::Parse(payload);
    const std::optional initiatorRandom = BytesOfSize(request[Request::kRandom], kRandomSize);
    const std::optional hasPbkdf = request[Request::kHasPbkdf].Bool();
    // A passcode ID that is missing does not equal zero, so it is malformed too.
    CHIP_TRY(Require(initiatorRandom && hasPbkdf && request[Request::kPasscodeId].Unsigned() == 0u,
                     Error::kMalformed));
    CHIP_TRY(Begin(exchange, request[Request::kSessionId], request[Request::kParameters]));

    std::array<uint8_t, kRandomSize> random;
    CHIP_TRY(Crypto::DRBG_get_bytes(random));

    std::array<uint8_t, 192> buffer;
    TLV::Writer response(buffer);
    response.StartStruct()
        .PutBytes(Response::kInitiatorRandom, *initiatorRandom)
        .PutBytes(Response::kRandom, random)
        .PutUnsigned(Response::kSessionId, mLocalId);
    // An initiator that already has the salt and iterations is not sent them again.
    if(!*hasPbkdf) {
        response.StartStruct(Response::kPbkdf)
            .PutUnsigned(Pbkdf::kIterations, verifier.iterations)
            .PutBytes(Pbkdf::kSalt, verifier.salt)
            .End();
    }
    PutParameters(response, Response::kParameters);
    response.End();

    // Both sides must hash the same bytes in the same order: this prefix, the request as received,
    // the response as sent. Any difference makes the confirmations fail.
    CHIP_TRY(mTranscript.AddData(AsBytes("CHIP PAKE V1 Commissioning")));
    CHIP_TRY(mTranscript.AddData(payload));
    CHIP_TRY(mTranscript.AddData(response.Encoded()));
    mExpected = Opcode::kPake1;
    return Reply(exchange, Opcode::kPbkdfParamResponse, response);
}

CHIP_ERROR PaseResponder::OnPake1(Exchange& exchange, TLV::Element pake1,
                                  const PasscodeVerifier& verifier) {
    const std::optional share = BytesOfSize(pake1[Pake::kShare], Crypto::kP256PointSize);
    CHIP_TRY(Require(share.has_value(), Error::kMalformed));
    // The curve arithmetic below can outlast the initiator's patience, and without an early
    // acknowledgement it would send Pake1 again.
    exchange.Acknowledge();

    Crypto::Sha256Digest context;
    Crypto::Spake2pResponder::Answer answer;
    CHIP_TRY(HashTranscript(context));
    CHIP_TRY(mSpake.Respond(context, verifier.verifier, *share, answer));

    // A share of 65 bytes and a confirmation of 32, each with 3 bytes of control, tag and length,
    // plus 2 for the structure, make 105.
    std::array<uint8_t, 112> buffer;
    TLV::Writer pake2(buffer);
    pake2.StartStruct()
        .PutBytes(Pake::kShare, answer.share)
        .PutBytes(Pake::kResponderConfirmation, answer.confirmation)
        .End();
    mExpected = Opcode::kPake3;
    return Reply(exchange, Opcode::kPake2, pake2);
}

CHIP_ERROR PaseResponder::OnPake3(Exchange& exchange, TLV::Element pake3) {
    const std::optional confirmation = pake3[Pake::kInitiatorConfirmation].Bytes();
    CHIP_TRY(Require(confirmation.has_value(), Error::kMalformed));

    Crypto::SymmetricKey secret;
    CHIP_TRY(mSpake.Confirm(*confirmation, secret));
    // PASE uses no salt, and the session has no local node ID. If this fails, OnMessage reports
    // the handshake to the owner as failed.
    CHIP_TRY(Establish(exchange, secret, {}, {.authMode = AuthMode::kPase}, kUndefinedNodeId));
    mSpake = {};
    mOwner->OnPaseEstablished();
    return Error::kNone;
}

} // namespace chip::SecureChannel
