"""Frames between the air and the host."""

import random

import pytest

from tools.host.channels.wifi import Wifi, WifiData
from tools.host.frame import MAX_DATA_SIZE

IPV4, ARP, IPV6 = 0x0800, 0x0806, 0x86DD
OWN_ADDRESS = bytes.fromhex("0251454c4f10")


@pytest.fixture
def bridge(device, air):
    air.join()
    air.receive_all()
    return WifiData(device)


def make_frame(size, ether_type=IPV4, seed=0):
    frame = bytearray(random.Random(seed).randbytes(size))
    frame[12:14] = ether_type.to_bytes(2, "big")
    return bytes(frame)


def sent_for_the_host(air):
    """What has left the radio, without the device's own traffic."""
    return [frame for frame in air.receive_all() if frame[6:12] != OWN_ADDRESS]


def test_frames_cross_both_ways_at_once_unchanged_and_in_order(device, air, bridge):
    sizes = [60, MAX_DATA_SIZE, *random.Random(1).choices(range(60, MAX_DATA_SIZE), k=98)]
    types = [IPV4, ARP, IPV6, 0x86DC, 0xDD86]
    incoming = [make_frame(size, types[n % 5], n) for n, size in enumerate(sizes)]
    outgoing = [make_frame(size - 46, types[n % 5], -n) for n, size in enumerate(sizes)]
    for from_air, from_host in zip(incoming, outgoing):
        air.send(from_air)
        bridge.send(from_host)
    device.run(300)

    assert bridge.receive_all() == [frame for frame in incoming if frame[12:14] != b"\x86\xdd"]
    assert sent_for_the_host(air) == outgoing


def test_a_stream_that_outlasts_the_link_s_time_limits_trips_neither(device, air, bridge):
    # Both limits look at the frame in hand only when they are due, which is mid-stream here.
    frames = [make_frame(MAX_DATA_SIZE, seed=n) for n in range(2000)]
    # Fed in parts, since the air keeps only so many frames waiting.
    for part in range(0, len(frames), 400):
        for frame in frames[part : part + 400]:
            air.send(frame)
            bridge.send(frame)
        device.run(300)
    device.run(1000)

    assert bridge.receive_all() == frames
    assert sent_for_the_host(air) == frames
    assert "Stop condition" not in device.log
    assert "Other side has died" not in device.log


def test_short_frames_are_padded_with_zeros_and_long_ones_are_split(device, air, bridge):
    longest = make_frame(2318)
    # The long frames leave their bytes in the radio's buffer, and one its IPv6 type.
    short = [b"\xaa", b"\xaa" * 13, make_frame(42, ARP), make_frame(59)]
    for frame in [longest, make_frame(9000), make_frame(2318, IPV6), *short]:
        air.send(frame)
    device.run(50)

    pieces = [longest[:1019], longest[1019:2038], longest[2038:]]
    assert bridge.receive_all() == pieces + [frame.ljust(60, b"\0") for frame in short]


def test_frames_wait_for_a_slow_host(device, air, bridge):
    frames = [make_frame(200, seed=n) for n in range(20)]
    device.command("cts hold")
    for frame in frames:
        air.send(frame)
    device.run(500)
    device.command("cts free")
    device.run(50)
    assert bridge.receive_all() == frames


def test_frames_pass_only_while_associated(cold_device, air):
    device, bridge, frame = cold_device, WifiData(cold_device), make_frame(100)

    def crossings():
        air.send(frame)
        bridge.send(frame)
        device.run(20)
        return bridge.receive_all(), sent_for_the_host(air)

    air.send(frame)
    device.boot()
    assert crossings() == ([], [])
    wifi = air.join()
    assert crossings() == ([frame], [frame])
    wifi.disconnect()
    assert crossings() == ([], [])
    assert "Dropped packet (2 total)" in device.log


def test_frames_that_come_before_there_is_an_interface_are_dropped(cold_device):
    device = cold_device
    # The radio is up, but the device has no interface without the radio's address.
    device.command("fail sl_wifi_get_mac_address 0x77")
    device.boot()
    device.wait_for_log("Failed to initialise Wifi: 77")
    for ether_type in (IPV6, ARP):
        device.command(f"stray {make_frame(100, ether_type).hex()}")
    device.run(20)

    assert WifiData(device).receive_all() == []
    assert Wifi(device).init() == OWN_ADDRESS


def test_refused_frames_are_counted_and_not_retried(device, air, bridge):
    device.command("fail sl_wifi_send_raw_data_frame 0x77")
    frames = [make_frame(100, seed=1), b"", bytes(13), make_frame(100, seed=2)]
    for frame in frames:
        bridge.send(frame)
    device.run(50)

    assert sent_for_the_host(air) == frames[-1:]
    assert "Dropped packet (1 total), reason: 0x77" in device.log
    assert device.log.count("Dropped packet") == 3
    assert "Dropped packet (3 total)" in device.log
