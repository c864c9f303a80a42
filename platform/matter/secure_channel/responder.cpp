#include "platform/matter/secure_channel/responder.h"

#include <algorithm>

#include "platform/matter/transport/exchange_manager.h"

namespace chip::SecureChannel {

void Responder::Start(PaseResponder& pase) {
    mPase = &pase;
    Exchanges().SetHandler(Protocol::kSecureChannel, *this);
}

void Responder::OnRequest(Exchange& exchange, const Message& message) {
    const Session& session = exchange.GetSession();
    if(session.IsSecure()) {
        if(ReadStatus(message) == StatusCode::kCloseSession) Sessions().Close(session.handle);
    } else if(Is(message, Opcode::kPbkdfParamRequest)) {
        mPase->OnRequest(exchange, message);
    } else if(Is(message, Opcode::kSigma1)) {
        OnSigma1(exchange, message);
    }
}

// An initiator at one address holds one responder at most: its new handshake takes the place of
// the old. It takes a free responder if there is one, so that a Sigma1 that is refused, such as a
// recording, does not end a handshake that is under way.
void Responder::OnSigma1(Exchange& exchange, const Message& sigma1) {
    const Inet::PeerAddress& initiator = exchange.GetSession().address;
    const auto own = std::ranges::find_if(
        mCase, [&](const CaseResponder& responder) { return responder.IsUnderWayWith(initiator); });
    const auto free = std::ranges::find(mCase, false, &CaseResponder::IsUnderWay);
    if(free != mCase.end()) {
        free->OnRequest(exchange, sigma1);
        if(own != mCase.end() && free->IsUnderWay()) own->Abandon();
    } else if(own != mCase.end()) {
        own->Abandon();
        own->OnRequest(exchange, sigma1);
    } else {
        SendStatus(exchange, StatusCode::kBusy);
    }
}

} // namespace chip::SecureChannel
