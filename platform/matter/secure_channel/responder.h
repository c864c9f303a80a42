#pragma once

#include <array>

#include "platform/matter/secure_channel/case.h"
#include "platform/matter/secure_channel/pase.h"

namespace chip::SecureChannel {

/// Hands each new handshake to a responder that is free, and closes sessions on request.
class Responder final : private ProtocolHandler {
public:
    /// With two, an initiator that falls silent does not keep out the rest.
    static constexpr size_t kCaseResponders = 2;

    void Start(PaseResponder& pase);

private:
    void OnRequest(Exchange& exchange, const Message& message) override;
    void OnSigma1(Exchange& exchange, const Message& sigma1);

    PaseResponder* mPase = nullptr;
    std::array<CaseResponder, kCaseResponders> mCase;
};

} // namespace chip::SecureChannel
