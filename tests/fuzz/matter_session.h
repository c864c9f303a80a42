/// Our end of a Matter session: just enough to get any payload past the headers and the cipher.
#pragma once

#include <optional>

#include "tests/fuzz/bytes.h"

namespace fuzz {

/// AES-CCM as Matter uses it. The integrity check follows the text.
Bytes encrypt(View key, View nonce, View header, View plain);

/// The nonce of the message that has this packet header.
Bytes nonce_of(View header, uint64_t sender);

class MatterSession {
public:
    static constexpr uint16_t kSecureChannel = 0, kInteractionModel = 1;

    /// An unsecured session under a name that has not been used before.
    static MatterSession stranger();

    /// One that the stage has set up, and described in the value of this name.
    static MatterSession staged(std::string_view name);

    /// Each of these sends one message, and waits a moment for the node to say something.
    /// `message` is the opcode and the payload.
    void begin(uint16_t protocol, View message);

    /// Goes on with the exchange of the node's last message, and acknowledges that.
    void reply(View message);

    /// `body` starts with the exchange header.
    void send(View body);

    bool has_heard() const { return last_.has_value(); }

private:
    struct Heard {
        uint32_t counter;
        bool from_initiator;
        uint16_t exchange;
        uint16_t protocol;
    };

    bool listen();
    std::optional<Bytes> open(View packet) const;

    uint16_t remote_id_ = 0;
    uint64_t node_ = 0;
    uint64_t remote_node_ = 0;
    Bytes keys_; ///< Ours, then the node's. Empty if the session is unsecured.
    uint32_t counter_ = 0x10000;
    uint16_t exchange_ = 0x1000;
    std::optional<Heard> last_;
};

} // namespace fuzz
