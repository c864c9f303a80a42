#include "tests/fuzz/neighbour.h"

#include <utility>

#include "tests/fuzz/board.h"

namespace fuzz {
namespace {

constexpr std::array<uint8_t, 6> kDeviceMac = {2, 0x51, 0x45, 0x4C, 0x4F, 0x10};
constexpr std::array<uint8_t, 6> kPeerMac = {2, 0, 0, 0, 0, 1};
constexpr uint16_t kIpv6 = 0x86DD;
constexpr size_t kProtocolOffset = 20, kPayloadOffset = 54;
constexpr size_t kUdpHeaderSize = 8;
constexpr uint8_t kNeighbourSolicitation = 135, kNeighbourAdvertisement = 136;

constexpr Address kSources[] = {
    kPeerAddress,
    {},
    {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    {0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    kDeviceAddress,
};

constexpr Address kDestinations[] = {
    kDeviceAddress,
    {0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},                      // All nodes.
    {0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFB},                   // mDNS.
    {0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0x4C, 0x4F, 0x10},          // Solicited node.
    {0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0x51, 0x45, 0xFF, 0xFE, 0x4C, 0x4F, 0x10}, // From fd00::/64.
};

uint16_t checksum(View covered) {
    uint32_t sum = 0;
    for(size_t index = 0; index < covered.size(); ++index) {
        sum += index % 2 == 0 ? covered[index] << 8 : covered[index];
    }
    return static_cast<uint16_t>(0xFFFF - sum % 0xFFFF);
}

Bytes with_checksum(const Route& route, uint8_t protocol, View payload) {
    Bytes message = join({payload});
    const size_t offset = protocol == kIcmp ? 2 : protocol == kUdp ? 6 : protocol == kTcp ? 16 : 0;
    if(offset == 0 || message.size() < offset + 2) return message;

    message[offset] = message[offset + 1] = 0;
    const uint16_t sum = checksum(join({route.source, route.destination, big_endian(protocol, 2),
                                        big_endian(message.size(), 2), message}));
    std::ranges::copy(big_endian(sum, 2), &message[offset]);
    return message;
}

void advertise() {
    const Bytes solicited = {kNeighbourAdvertisement, 0, 0, 0, 0x60, 0, 0, 0};
    send_packet({}, kIcmp, join({solicited, kPeerAddress, Bytes{2, 1}, kPeerMac}));
}

} // namespace

Route take_route(View& bytes) {
    const uint8_t choice = take(bytes);
    return {kSources[choice / 16 % std::size(kSources)],
            kDestinations[choice % 16 % std::size(kDestinations)]};
}

void send_packet(const Route& route, uint8_t protocol, View payload) {
    const Bytes mac = route.destination[0] == 0xFF
                          ? join({Bytes{0x33, 0x33}, View(route.destination).last(4)})
                          : join({kDeviceMac});
    command("air", join({mac, kPeerMac, big_endian(kIpv6, 2), big_endian(6 << 28, 4),
                         big_endian(payload.size(), 2), Bytes{protocol, 255}, route.source,
                         route.destination, with_checksum(route, protocol, payload)}));
}

void send_datagram(const Route& route, uint16_t from_port, uint16_t to_port, View payload) {
    send_packet(route, kUdp,
                join({big_endian(from_port, 2), big_endian(to_port, 2),
                      big_endian(kUdpHeaderSize + payload.size(), 2), Bytes(2), payload}));
}

std::vector<Bytes> receive_packets(uint8_t protocol) {
    std::vector<Bytes> payloads;
    for(const Bytes& frame : std::exchange(sent_to_air(), {})) {
        if(frame.size() < kPayloadOffset + kUdpHeaderSize) continue;
        const View payload = View(frame).subspan(kPayloadOffset);
        if(frame[kProtocolOffset] == kIcmp && payload[0] == kNeighbourSolicitation) advertise();
        if(frame[kProtocolOffset] == protocol) payloads.push_back(join({payload}));
    }
    return payloads;
}

std::vector<Bytes> receive_datagrams(uint16_t port) {
    std::vector<Bytes> payloads;
    for(const Bytes& packet : receive_packets(kUdp)) {
        if(packet[2] * 256 + packet[3] != port) continue;
        payloads.emplace_back(packet.begin() + kUdpHeaderSize, packet.end());
    }
    return payloads;
}

} // namespace fuzz
