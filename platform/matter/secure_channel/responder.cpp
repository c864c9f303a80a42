#include "platform/matter/secure_channel/responder.h"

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
        for(CaseResponder& responder : mCase) {
            if(!responder.IsUnderWay()) return responder.OnRequest(exchange, message);
        }
        SendStatus(exchange, StatusCode::kBusy);
    }
}

} // namespace chip::SecureChannel
