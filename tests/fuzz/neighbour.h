/// The device's neighbour on the air. It is the one of tests/system/packets.py.
#pragma once

#include <array>

#include "tests/fuzz/bytes.h"

namespace fuzz {

using Address = std::array<uint8_t, 16>;

inline constexpr Address kDeviceAddress = {0xFE, 0x80, 0,    0,    0,    0,    0,    0,
                                           0,    0x51, 0x45, 0xFF, 0xFE, 0x4C, 0x4F, 0x10};
inline constexpr Address kPeerAddress = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

inline constexpr uint8_t kTcp = 6, kUdp = 17, kIcmp = 58;
inline constexpr uint16_t kMatterPort = 5540, kMdnsPort = 5353;

struct Route {
    Address source = kPeerAddress;
    Address destination = kDeviceAddress;
};

/// Takes one byte, whose halves choose the source and the destination. 00 is the usual route.
Route take_route(View& bytes);

/// Sends an IPv6 packet. The checksum of ICMP, UDP and TCP is filled in.
void send_packet(const Route& route, uint8_t protocol, View payload);

void send_datagram(const Route& route, uint16_t from_port, uint16_t to_port, View payload);

/// Takes what the device has sent: answers its neighbour solicitations, and returns the payloads of
/// the packets of one protocol.
std::vector<Bytes> receive_packets(uint8_t protocol);

/// The same for the payloads of the datagrams that went to one port.
std::vector<Bytes> receive_datagrams(uint16_t port);

} // namespace fuzz
