#include "tests/fuzz/matter_session.h"

#include "mbedtls/ccm.h"
#include "tests/fuzz/board.h"
#include "tests/fuzz/neighbour.h"
#include "tests/fuzz/script.h"

namespace fuzz {
namespace {

constexpr uint16_t kOwnPort = 55400;
constexpr size_t kKeySize = 16, kCheckSize = 16, kSecureHeaderSize = 8;
constexpr uint8_t kHasSource = 0x04;
constexpr uint8_t kInitiator = 0x01, kAcknowledges = 0x02, kReliable = 0x04;

class Cipher {
public:
    explicit Cipher(View key) {
        mbedtls_ccm_init(&context);
        mbedtls_ccm_setkey(&context, MBEDTLS_CIPHER_ID_AES, key.data(), 8 * kKeySize);
    }
    Cipher(const Cipher&) = delete;
    ~Cipher() { mbedtls_ccm_free(&context); }

    mbedtls_ccm_context context;
};

std::optional<Bytes> decrypt(View key, View nonce, View header, View sealed) {
    if(sealed.size() < kCheckSize) return std::nullopt;
    Bytes plain(sealed.size() - kCheckSize);
    Cipher cipher(key);
    const int error = mbedtls_ccm_auth_decrypt(
        &cipher.context, plain.size(), nonce.data(), nonce.size(), header.data(), header.size(),
        sealed.data(), plain.data(), &sealed[plain.size()], kCheckSize);
    return error ? std::nullopt : std::optional(plain);
}

} // namespace

Bytes encrypt(View key, View nonce, View header, View plain) {
    Bytes sealed(plain.size() + kCheckSize);
    Cipher cipher(key);
    mbedtls_ccm_encrypt_and_tag(&cipher.context, plain.size(), nonce.data(), nonce.size(),
                                header.data(), header.size(), plain.data(), sealed.data(),
                                &sealed[plain.size()], kCheckSize);
    return sealed;
}

Bytes nonce_of(View header, uint64_t sender) {
    return join({header.subspan(3, 5), little_endian(sender, 8)});
}

MatterSession MatterSession::stranger() {
    static uint64_t last_name = 1000;
    MatterSession session;
    session.node_ = ++last_name;
    return session;
}

MatterSession MatterSession::staged(std::string_view name) {
    View description = value(name);
    MatterSession session;
    session.remote_id_ = take<uint16_t>(description);
    session.node_ = take<uint64_t>(description);
    session.remote_node_ = take<uint64_t>(description);
    session.keys_ = take(description, 2 * kKeySize);
    return session;
}

void MatterSession::begin(uint16_t protocol, View message) {
    const Bytes start = {kInitiator | kReliable, take(message)};
    send(join({start, little_endian(++exchange_, 2), little_endian(protocol, 2), message}));
}

void MatterSession::reply(View message) {
    listen();
    if(!last_) return;
    const uint8_t flags = kReliable | kAcknowledges | (last_->from_initiator ? 0 : kInitiator);
    const Bytes start = {flags, take(message)};
    send(join({start, little_endian(last_->exchange, 2), little_endian(last_->protocol, 2),
               little_endian(last_->counter, 4), message}));
}

void MatterSession::send(View body) {
    const Bytes header = join({little_endian(keys_.empty() ? kHasSource : 0, 1),
                               little_endian(remote_id_, 3), little_endian(++counter_, 4)});
    listen();
    send_datagram({}, kOwnPort, kMatterPort,
                  keys_.empty()
                      ? join({header, little_endian(node_, 8), body})
                      : join({header, encrypt(keys_, nonce_of(header, node_), header, body)}));
    run_until([this] { return listen(); }, 50ms);
}

bool MatterSession::listen() {
    bool heard = false;
    for(const Bytes& packet : receive_datagrams(kOwnPort)) {
        const std::optional body = open(packet);
        if(!body) continue;
        View header = View(packet).subspan(4), rest = *body;
        const uint8_t flags = take(rest, 2)[0];
        // A bare acknowledgement needs no reply, and must not hide a message that does.
        if(!last_ || flags & kReliable) {
            last_ = {take<uint32_t>(header), (flags & kInitiator) != 0, take<uint16_t>(rest),
                     take<uint16_t>(rest)};
        }
        heard = true;
    }
    return heard;
}

std::optional<Bytes> MatterSession::open(View packet) const {
    const Bytes header = take(packet, kSecureHeaderSize);
    if(keys_.empty()) {
        if(take<uint64_t>(packet) != node_) return std::nullopt;
        return join({packet});
    }
    return decrypt(View(keys_).last(kKeySize), nonce_of(header, remote_node_), header, packet);
}

} // namespace fuzz
