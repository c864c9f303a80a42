/*
 * Answers a commissioner's requests for proof that the device is genuine, for its certificates,
 * and for a certificate signing request. The first and last build a structure in a Statement,
 * which signs it together with the session's challenge; certificates go out as the provider gives
 * them. OnCsrRequest also leaves its key pair and the kind of request in the fail-safe's progress.
 * Errors inside these steps are logged and become kFailure.
 */
#include "platform/matter/server/attestation.h"

#include <algorithm>

#include "platform/matter/core/logging.h"
#include "platform/matter/device/identity.h"
#include "platform/matter/server/fail_safe.h"

namespace chip::app::Attestation {
namespace {

enum : CommandId {
    kAttestationResponse = 0x01,
    kCertificateChainResponse = 0x03,
    kCsrResponse = 0x05,
};

enum CertificateType : uint8_t {
    kDevice = 1,
    kIntermediate = 2,
};

constexpr size_t kNonceSize = 32;
constexpr size_t kMaxDerCertificateSize = 600;
constexpr size_t kMaxDeclarationSize = 600;
// With a declaration of 600 bytes and a nonce of 32, 268 remain for the firmware information and
// the encoding. Anything longer ends in kBufferTooSmall.
constexpr size_t kMaxElementsSize = 900;

Credentials::DeviceAttestationCredentialsProvider& Provider() {
    return *Credentials::GetDeviceAttestationCredentialsProvider();
}

Status StatusOf(CHIP_ERROR error) {
    LogFailure(LogModule::kServer, "Attestation", error);
    return Failed(error) ? Status::kFailure : Status::kSuccess;
}

std::optional<ByteSpan> NonceOf(const Invocation& call) {
    const std::optional nonce = call.fields[0].Bytes();
    // The session is checked along with the nonce because SignAndSend reads the challenge from it.
    return call.session && nonce && nonce->size() == kNonceSize ? nonce : std::nullopt;
}

/// A structure that the device vouches for with its attestation key.
class Statement {
public:
    TLV::Writer& Elements() { return mElements; }

    CHIP_ERROR SignAndSend(Invocation& call, CommandId response) {
        CHIP_TRY(Require(mElements.Ok(), Error::kBufferTooSmall));
        const ByteSpan elements = mElements.Encoded();
        const ByteSpan challenge = call.session->keys.attestationChallenge;
        // The challenge goes right behind the elements so that one run of bytes can be signed:
        // with 700 bytes of elements it starts at offset 700. It ties the signature to this
        // session and is not part of the response.
        std::ranges::copy(challenge, mBuffer.data() + elements.size());

        Crypto::P256Signature buffer;
        MutableByteSpan signature = buffer;
        CHIP_TRY(Provider().SignWithDeviceAttestationKey(
            ByteSpan(mBuffer).first(elements.size() + challenge.size()), signature));
        call.Respond(response).PutBytes(0, elements).PutBytes(1, signature);
        return Error::kNone;
    }

private:
    // Must be declared before mElements, which is built on it. The writer gets only the first
    // part, so the challenge fits even behind a full structure.
    Crypto::Secret<kMaxElementsSize + Crypto::kSymmetricKeySize> mBuffer;
    TLV::Writer mElements{std::span(mBuffer).first(kMaxElementsSize)};
};

CHIP_ERROR Attest(Invocation& call, ByteSpan nonce) {
    Statement statement;
    std::array<uint8_t, kMaxDeclarationSize> buffer;

    MutableByteSpan declaration = buffer;
    CHIP_TRY(Provider().GetCertificationDeclaration(declaration));
    // The node has no trusted time, so the timestamp is zero.
    statement.Elements()
        .StartStruct()
        .PutBytes(1, declaration)
        .PutBytes(2, nonce)
        .PutUnsigned(3, 0);

    // The buffer can be used again because the declaration has already been written into the
    // statement. A new span gives the provider the full size back.
    MutableByteSpan firmware = buffer;
    CHIP_TRY(Provider().GetFirmwareInformation(firmware));
    if(!firmware.empty()) statement.Elements().PutBytes(4, firmware);

    statement.Elements().End();
    return statement.SignAndSend(call, kAttestationResponse);
}

CHIP_ERROR RequestCertificate(Invocation& call, ByteSpan nonce, Crypto::P256Keypair& keypair) {
    std::array<uint8_t, Crypto::kMaxCsrSize> buffer;
    MutableByteSpan csr = buffer;
    // Makes a new key pair on each request, so a certificate issued for an earlier request no
    // longer fits.
    CHIP_TRY(keypair.Initialize());
    CHIP_TRY(keypair.NewCertificateSigningRequest(csr));

    Statement statement;
    statement.Elements().StartStruct().PutBytes(1, csr).PutBytes(2, nonce).End();
    return statement.SignAndSend(call, kCsrResponse);
}

} // namespace

Status OnAttestationRequest(Invocation& call) {
    const std::optional nonce = NonceOf(call);
    return nonce ? StatusOf(Attest(call, *nonce)) : Status::kInvalidCommand;
}

Status OnCertificateChainRequest(Invocation& call) {
    // A missing type becomes 0, which is neither certificate and is refused below.
    const uint8_t type = call.fields[0].Unsigned<uint8_t>().value_or(0);
    if(type != kDevice && type != kIntermediate) return Status::kInvalidCommand;

    std::array<uint8_t, kMaxDerCertificateSize> buffer;
    MutableByteSpan der = buffer;
    const CHIP_ERROR error = type == kDevice
                                 ? Provider().GetDeviceAttestationCert(der)
                                 : Provider().GetProductAttestationIntermediateCert(der);
    if(!Failed(error)) call.Respond(kCertificateChainResponse).PutBytes(0, der);
    return StatusOf(error);
}

Status OnCsrRequest(Invocation& call) {
    const std::optional nonce = NonceOf(call);
    const bool forUpdate = call.fields[1].Bool().value_or(false);
    // An update concerns a fabric that exists already, so it must come over a CASE session.
    // Without the flag, the request is for a new fabric.
    if(!nonce || (forUpdate && call.subject.authMode != AuthMode::kCase)) {
        return Status::kInvalidCommand;
    }
    if(!GetFailSafe().IsArmedBy(call.subject.fabricIndex)) return Status::kFailSafeRequired;
    FailSafe::Progress& progress = GetFailSafe().GetProgress();
    // From here on a further request would replace the key pair that the certificate belongs to.
    if(progress.certified) return Status::kConstraintError;

    using enum FailSafe::Progress::Request;
    const CHIP_ERROR error = RequestCertificate(call, *nonce, progress.keypair);
    // A failure also cancels an earlier request that succeeded, since its key pair may already
    // have been overwritten.
    progress.request = Failed(error) ? kNone : forUpdate ? kForUpdate : kForNewFabric;
    return StatusOf(error);
}

} // namespace chip::app::Attestation
