"""The device's own IPv6 interface."""

import errno
import random
import socket
import struct

import pytest

from packets import (
    DESTINATION_OPTIONS,
    ECHO_REPLY,
    ECHO_REQUEST,
    FRAGMENT,
    HOP_BY_HOP,
    ICMP,
    ICMP_TYPE_OFFSET,
    INTERFACE_ID,
    LINK_LOCAL,
    NEIGHBOUR_ADVERTISEMENT,
    NEIGHBOUR_SOLICITATION,
    PACKET_TOO_BIG,
    PEER,
    PEER_MAC,
    ROUTER_ADVERTISEMENT,
    ROUTING,
    TCP,
    UDP,
    icmp,
    icmp_message,
    packed,
    packet,
)
from tools.host.channels.wifi import Request, Security, State, Status, WifiData, WifiError
from tools.host.frame import ChannelId


def solicitation():
    """Asks for the device's link address, and tells it the peer's."""
    return icmp(NEIGHBOUR_SOLICITATION, bytes(4) + packed(LINK_LOCAL) + b"\1\1" + PEER_MAC)


def advertisement_body(prefix):
    """Offers a router for half an hour, and an on-link prefix to form an address from."""
    router = struct.pack("!BBHII", 64, 0, 1800, 0, 0)
    return router + struct.pack("!BBBBII4x", 3, 4, 64, 0xC0, 3600, 3600) + packed(prefix)


def of_icmp_type(kind, frames):
    return [frame for frame in frames if frame[20] == ICMP and frame[ICMP_TYPE_OFFSET] == kind]


def answers_a_ping(device, air):
    air.receive_all()
    air.send(solicitation())
    air.send(icmp(ECHO_REQUEST, b"ping"))
    device.run(50)
    return bool(of_icmp_type(ECHO_REPLY, air.receive_all()))


def start_joining(device, air):
    """Returns the control channel, and the probe with which the device checks its address."""
    wifi = air.join()
    wifi.disconnect()
    air.receive_all()
    wifi.request(Request.CONNECT, "home", Security.WPA2, "open-sesame")
    probes = device.wait_for(lambda: of_icmp_type(NEIGHBOUR_SOLICITATION, air.receive_all()))
    return wifi, probes[0]


def ping(network, address, size=56):
    result = network.run(["ping", "-6", "-c2", "-i0.05", "-w10", f"-s{size}", address])
    # It compares the data that comes back, but only complains.
    assert result.returncode == 0 and "wrong data" not in result.stdout, result.stdout


def test_the_kernel_reaches_the_link_local_address(device, air, network):
    air.join()
    address = f"{LINK_LOCAL}%{network.INTERFACE}"
    # The largest packet of one frame, the smallest of two, and one of six.
    for size in (56, 1452, 1453, 8000):
        ping(network, address, size)

    with network.entered():
        target = socket.getaddrinfo(address, 9, socket.AF_INET6)[0][4]
        tcp = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        udp = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
    for peer in (tcp, udp):
        with peer:
            peer.setblocking(False)
            if peer.connect_ex(target) == 0:
                peer.send(b"anybody there?")
            error = device.wait_for(lambda: peer.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR))
            assert error == errno.ECONNREFUSED

    assert WifiData(device).receive_all() == []


def test_the_kernel_reaches_an_address_formed_from_a_router_advertisement(device, air, network):
    air.join()
    network.add_address("fd00:1::1")
    with network.entered(), socket.socket(socket.AF_INET6, socket.SOCK_RAW, ICMP) as router:
        router.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_MULTICAST_HOPS, 255)
        all_nodes = ("ff02::1", 0, 0, socket.if_nametoindex(network.INTERFACE))
        router.sendto(icmp_message(ROUTER_ADVERTISEMENT, advertisement_body("fd00:1::")), all_nodes)
    device.run(2100)
    ping(network, f"fd00:1::{INTERFACE_ID}")


def test_the_address_is_usable_as_soon_as_each_connect_is_answered(device, air):
    for _ in range(2):
        wifi = air.join()
        assert answers_a_ping(device, air)
        wifi.disconnect()
    assert f"IPv6 link-local addr: {LINK_LOCAL.upper()}" in device.log


def test_a_refused_disconnect_leaves_the_device_on_the_air(device, air, network):
    wifi = air.join()
    wifi.reports()
    device.command("fail sl_wifi_disconnect 0x77")
    with pytest.raises(WifiError) as refusal:
        wifi.disconnect()
    assert refusal.value.status == Status.ERROR

    with network.unpaced():
        device.run(15000)
    assert [report.state for report in wifi.reports()] == [State.CONNECTED]
    ping(network, f"{LINK_LOCAL}%{network.INTERFACE}")


def test_the_echo_of_its_own_probe_is_not_taken_for_a_rival(device, air):
    wifi, probe = start_joining(device, air)
    air.send(probe)
    wifi.response()
    assert answers_a_ping(device, air)

    air.send(probe)
    device.run(10)
    assert device.log.count("Dropping packet") == 1


def test_a_flood_of_such_echoes_does_not_starve_the_link(device, air):
    wifi, probe = start_joining(device, air)
    for _ in range(50):
        WifiData(device).send(bytes(60))
    device.run(5)
    for _ in range(1000):
        air.send(probe)
    assert wifi.response().status == Status.OK
    assert answers_a_ping(device, air)


def test_a_host_that_never_opens_the_bridge_does_not_cut_the_device_off(cold_device, air):
    device = cold_device
    device.link.synchronise(unannounced={ChannelId.WIFI_DATA})
    air.join()
    air.send(bytes(12) + b"\x08\x06" + bytes(46))
    device.run(10)
    assert answers_a_ping(device, air)

    device.link.announce(ChannelId.WIFI_DATA)
    device.run(20)
    frame = bytes(12) + b"\x08\x00" + bytes(46)
    air.send(frame)
    device.run(20)
    assert WifiData(device).receive_all() == [frame]


def test_a_rival_for_the_address_does_not_hold_up_the_connect(device, air):
    wifi, _ = start_joining(device, air)
    air.send(icmp(NEIGHBOUR_ADVERTISEMENT, bytes(4) + packed(LINK_LOCAL), "ff02::1"))
    assert wifi.response(timeout_ms=100).status == Status.OK
    assert "Duplicate IPv6 address detected" in device.log
    assert not answers_a_ping(device, air)


def test_a_reported_path_mtu_counts_only_within_its_legal_range(device, air):
    air.join()
    assert answers_a_ping(device, air)
    culprit = bytes(8) + packed(LINK_LOCAL) + packed(PEER)
    # At 48 a fragment has no room for data, so the reply would never end.
    for mtu, frame_sizes in [(1400, [1414, 718]), (48, [1294, 838]), (9000, [1510, 622])]:
        air.send(icmp(PACKET_TOO_BIG, struct.pack("!I", mtu) + culprit))
        air.send(icmp(ECHO_REQUEST, bytes(2004)))
        device.run(5)
        assert [len(frame) for frame in air.receive_all()] == frame_sizes, mtu


def hostile_frame(chance):
    """A frame that gets past the stack's first checks, and is wrong further in."""

    def some(*limits):
        return chance.randbytes(chance.randrange(chance.choice(limits)))

    def options():
        kinds = chance.choices([1, 2, 3, 5, 24, 25, 99], k=chance.randrange(4))
        return b"".join(bytes([kind, chance.randrange(5)]) + some(7, 31) for kind in kinds)

    def fragment():
        offset = chance.choice([0, 0, 8, 16, 24, 1448, 65528]) | chance.randrange(2)
        inner = chance.choice([ICMP, UDP, FRAGMENT, HOP_BY_HOP])
        data = chance.randbytes(chance.choice([0, 1, 8, 8, 16, 1448, 2200]))
        return struct.pack("!BxHI", inner, offset, chance.randrange(3)) + data

    def extension():
        inner = chance.choice([ICMP, UDP, TCP, FRAGMENT, ROUTING, 99])
        return bytes([inner, chance.choice([0, 0, 1, 255])]) + chance.choice([bytes(6), some(9)])

    prefix = f"fd00:{chance.randrange(12)}::"
    frame = chance.choice(
        [
            lambda: icmp(chance.choice([1, 2, 3, 4, 128, 130, 131, 133, 137]), some(50, 2200)),
            lambda: icmp(ROUTER_ADVERTISEMENT, advertisement_body(prefix) + options()),
            lambda: icmp(chance.choice([135, 136]), bytes(4) + packed(LINK_LOCAL) + options()),
            lambda: packet(FRAGMENT, fragment()),
            lambda: packet(FRAGMENT, fragment()),
            lambda: packet(
                chance.choice([HOP_BY_HOP, ROUTING, DESTINATION_OPTIONS]), extension() + fragment()
            ),
            lambda: packet(chance.choice([TCP, UDP, 59, 99]), some(9, 60, 2200)),
        ]
    )()
    return frame[: chance.randrange(14, len(frame))] if chance.random() < 0.1 else frame


def test_hostile_packets_neither_stop_the_stack_nor_reach_the_host(device, air):
    air.join()
    chance = random.Random(1)
    for _ in range(30):
        for _ in range(100):
            air.send(hostile_frame(chance))
        device.run(chance.choice([50, 3000]))

    # Unfinished datagrams are given up after a minute.
    device.run(62000)
    assert answers_a_ping(device, air)
    assert WifiData(device).receive_all() == []
