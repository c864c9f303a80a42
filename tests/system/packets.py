"""Frames from the device's neighbour, built by hand."""

import ipaddress
import struct

MAC = bytes.fromhex("0251454c4f10")
INTERFACE_ID = "51:45ff:fe4c:4f10"
LINK_LOCAL = f"fe80::{INTERFACE_ID}"

PEER_MAC = bytes.fromhex("020000000001")
PEER = "fe80::1"

HOP_BY_HOP, TCP, UDP, ROUTING, FRAGMENT, ICMP, DESTINATION_OPTIONS = 0, 6, 17, 43, 44, 58, 60
PACKET_TOO_BIG, ECHO_REQUEST, ECHO_REPLY, ROUTER_ADVERTISEMENT = 2, 128, 129, 134
NEIGHBOUR_SOLICITATION, NEIGHBOUR_ADVERTISEMENT = 135, 136

ICMP_TYPE_OFFSET = 54


def packed(address: str) -> bytes:
    return ipaddress.IPv6Address(address).packed


def packet(
    protocol: int, payload: bytes, destination: str = LINK_LOCAL, source: str = PEER
) -> bytes:
    """An Ethernet frame from the peer, which may have other addresses than its first."""
    header = struct.pack("!IHBB", 6 << 28, len(payload), protocol, 255)
    address = packed(destination)
    mac = b"\x33\x33" + address[12:] if address[0] == 0xFF else MAC
    return mac + PEER_MAC + b"\x86\xdd" + header + packed(source) + address + payload


def _checksum(protocol: int, message: bytes, destination: str, source: str = PEER) -> int:
    covered = packed(source) + packed(destination) + struct.pack("!II", len(message), protocol)
    covered += message
    return -int.from_bytes(covered + bytes(len(covered) % 2), "big") % 0xFFFF


def icmp_message(
    kind: int, body: bytes, destination: str = LINK_LOCAL, source: str = PEER
) -> bytes:
    checksum = _checksum(ICMP, struct.pack("!B3x", kind) + body, destination, source)
    return struct.pack("!BxH", kind, checksum) + body


def icmp(kind: int, body: bytes, destination: str = LINK_LOCAL, source: str = PEER) -> bytes:
    return packet(ICMP, icmp_message(kind, body, destination, source), destination, source)


def udp(
    source_port: int, port: int, payload: bytes, destination: str = LINK_LOCAL, source: str = PEER
) -> bytes:
    header = struct.pack("!HHH", source_port, port, 8 + len(payload))
    checksum = _checksum(UDP, header + bytes(2) + payload, destination, source) or 0xFFFF
    return packet(UDP, header + struct.pack("!H", checksum) + payload, destination, source)


def neighbour_advertisement(address: str = PEER) -> bytes:
    """Answers the device's question for the link address of one of the peer's addresses."""
    body = b"\x60\0\0\0" + packed(address) + b"\2\1" + PEER_MAC
    return icmp(NEIGHBOUR_ADVERTISEMENT, body, source=address)
