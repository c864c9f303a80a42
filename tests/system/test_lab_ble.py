"""The commands `ble_test`, `ble_per_test`, `ble_ibeacon` and `ble_usart_echo`."""

import re

import pyte
import pytest

from tools.host.phone import Phone, advertising

RX, TX = (f"6E40000{number}-B5A3-F393-E0A9-E50E24DCCA9E" for number in (2, 3))
BEACON = bytes.fromhex("020102 1aff4c000215 fb0b57a2822844cd913a94a122ba1206 1122 3344 33")


def refused(lab, line):
    """The complaint about a setting, which its usage must follow."""
    complaint, usage, _ = lab.run(line).partition(f"Usage: {line.split()[0]} <")
    assert usage, line
    return complaint.strip()


def values(lines, name):
    return [int(value) for value in re.findall(rf"{name}: (-?\d+)", "\n".join(lines))]


@pytest.fixture
def per_test(lab):
    assert lab.enter("ble_per_test")[-4:] == [
        "Firmware version is: 171b.2.14.1.5.0.259",
        "Local device address : C2:51:45:4C:4F:12",
        "Local name set to: BLE_PERIPHERAL",
        "start_app: 1",
    ]
    assert lab.actions() == ["region code=1"]
    return lab


@pytest.fixture
def echo(lab):
    assert lab.enter("ble_usart_echo")[-1] == "Start advertising ... Local Name : WMR_Usart_Echo"
    return lab


def test_direct_test_mode_transmits_and_counts(lab, device):
    assert lab.enter("ble_test")[-1] == "Local device address C2:51:45:4C:4F:12"
    started = "Tx test mode started. Channel:{}Mhz, Phy:{}, Payload_len:{}, Payload_type:{}"
    lab.converse(
        ("stop", "Invalid state"),
        ("tx", started.format(2434, "1Mbps", 32, "PRBS9")),
        ("rx", "Invalid state"),
    )
    assert refused(lab, "channel 1") == "invalid state 1; expected to be in state 0"
    lab.converse(
        ("stop", "Tx mode stopped"),
        *((line, "") for line in ("channel 39", "phy_rate 3", "payload_len 251", "payload_type 7")),
    )
    assert refused(lab, "channel 40") == "argument out of bounds; expected >= 0, <= 39"
    assert refused(lab, "payload_len 252") == "argument out of bounds; expected >= 1, <= 251"
    assert refused(lab, "phy_rate") == "expected numeric argument"
    lab.converse(
        ("tx", started.format(2480, "500Kbps", 251, "Alt Zero Alt One")),
        ("stop", "Tx mode stopped"),
        ("rx", "Rx test mode started. Channel:2480Mhz, Phy:500Kbps"),
    )
    device.command("generator 100 7 -50")
    device.run(3000)
    device.command("generator 0 0 -50")
    assert lab.run("stop") == "Rx mode stopped, number of packets: 300"
    assert lab.actions()[::2] == [
        "ble_tx channel=16 phy=1 length=32 payload=0 power=127 mode=0 hopping=0",
        "ble_tx channel=39 phy=4 length=251 payload=7 power=127 mode=0 hopping=0",
        "ble_rx channel=39 phy=4",
    ]

    lab.fail("rsi_ble_tx_test_mode")
    lab.converse(
        ("tx", "Failed to start Tx test mode"),
        ("tx", "Invalid state"),
        ("stop", "Failed to stop test mode"),
        ("channel 0", ""),
    )


def test_per_settings_reach_the_radio(per_test):
    per_test.converse(
        ("channel 39", "BLE channel set to 39"),
        ("phy_rate 2", "PHY rate set to 2"),
        ("payload_len 255", "Payload length set to 255"),
        ("payload_type 5", "Payload type set to 5"),
        ("mode 2", "Transmit mode set to 2"),
        ("hopping 1", "Hopping set to 1"),
        ("tx_power 10", "Tx power set to 10"),
    )
    assert refused(per_test, "tx_power 11") == ""
    assert refused(per_test, "mode 3") == "argument out of bounds; expected >= 0, <= 2"
    assert refused(per_test, "channel -1") == "argument out of bounds; expected >= 0, <= 39"

    assert "access_addr: 0x71764129\npkt_len: 255\nphy_rate: 4\n" in per_test.run("tx")
    assert per_test.watch(2000) == []
    per_test.converse(("rx", "Invalid state"), ("stop", "BLE PER test Tx stopped"))
    assert "freq_hop_en: 0" in per_test.run("rx")
    assert per_test.actions() == [
        "ble_tx channel=39 phy=3 length=255 payload=5 power=10 mode=2 hopping=1",
        "ble_stop",
        "ble_rx channel=39 phy=3",
    ]


def test_per_statistics_come_twice_a_second_until_the_stop(per_test, device):
    per_test.fail("rsi_ble_per_transmit")
    per_test.converse(
        ("tx", "Failed to start BLE PER TX test, error code: 0x000000AB"),
        ("stop", "Invalid state"),
    )
    per_test.run("tx")
    # A short packet takes one slot of 625 microseconds.
    assert values(per_test.watch(1700), "tx_dones")[1:] == pytest.approx([800] * 3, abs=20)
    assert per_test.run("stop") == "BLE PER test Tx stopped"
    assert per_test.watch(2000) == []

    device.command("generator 200 40 -70")
    per_test.run("rx")
    report = per_test.watch(700)[-4:]
    assert report[0] == "Rx Stats"
    assert values(report, "") == pytest.approx([20, 100, -70], abs=3)

    per_test.fail("rsi_ble_per_receive")
    assert per_test.run("stop") == "Failed to stop BLE PER RX test, error code: 0x000000AB"
    assert per_test.watch(2000) == []


def test_a_stop_does_not_wait_for_a_report_that_waits_for_the_shell(per_test, shell, device):
    shell.type("rx\rstop\rtx\rstop\r" * 10)
    for _ in range(20):
        shell.read_until("x stopped")
    per_test.leave()


def test_the_beacon_shows_each_phone_and_advertises_again(lab, device):
    assert "Local name set to: iBeaconWMR" in lab.enter("ble_ibeacon")
    for phone in (Phone(device, 1), Phone(device, 2)):
        assert advertising(device) == ("open", BEACON)
        assert phone.connect()
        (line,) = lab.watch(100)
        assert re.fullmatch(rf"Connected to address : {phone.address} RSSI : -\d\d", line)
        assert phone.read("2A00") == b"iBeaconWMR"
        phone.disconnect()
        assert lab.watch(100) == ["Disconnected", "Start advertising ..."]


def test_the_beacon_retries_with_pauses_until_it_succeeds_or_is_left(lab, device):
    failure = "Failed to start advertising, error code : ab"
    phone = Phone(device)
    lab.enter("ble_ibeacon")
    for times, last_line in [(2, "Start advertising ..."), (1000, failure)]:
        assert phone.connect()
        lab.fail("rsi_ble_start_advertising", times)
        phone.disconnect()
        assert lab.watch(1200)[1:] == ["Disconnected", failure, failure, last_line]
    lab.leave()
    assert lab.radio == "off"


def test_the_echo_sends_back_what_each_phone_writes(echo, device):
    for phone in (Phone(device, 1), Phone(device, 2)):
        assert advertising(device) == ("open", b"\x02\x01\x06\x0f\x09WMR_Usart_Echo")
        assert phone.connect()
        assert {
            f"Connected, str_remote_address : {phone.address}",
            f"MTU size received from remote device({phone.address}) is 240",
            " Connection interval = 8, Latency = 0, Supervision Timeout = 2000",
            "Max_tx_octets: 251",
            "Tx Phy rate = 0x2  and Rx Phy rate = 0x2",
        } <= set(echo.watch(1000))
        if phone.number == 1:
            assert phone.read(TX).rstrip(b"\0") == b"wmr_ble_sampletest"

        assert phone.subscribe(TX)
        assert echo.watch(100) == ["Received packet type = 2"]
        # The first is shown whole, but only its start fits into a notification.
        messages = [b"x" * 240, b"abc", b""]
        for message in messages:
            assert phone.write(RX, message)
            assert echo.watch(100)[1:] == [f"Received data: {message.decode()}"]
        assert phone.values(TX) == [message[:237] for message in messages]

        phone.disconnect()
        assert echo.watch(100)[0] == f"Disconnected, str_remote_address : {phone.address}"


def test_what_a_phone_writes_neither_clears_the_screen_nor_passes_for_a_line_of_ours(lab, device):
    screen = pyte.Screen(160, 60)
    stream = pyte.ByteStream(screen)
    lab.shell.type("ble_usart_echo\r")
    device.run(1000)
    phone = Phone(device)
    assert phone.connect() and phone.subscribe(TX)
    device.run(1000)
    stream.feed(lab.shell.read())

    forged = f"\r\nDisconnected, str_remote_address : {phone.address}".encode()
    written = b"\x1b[2J\x1b[H" + forged + b"\0\\tail"
    assert phone.write(RX, written)
    device.run(100)
    stream.feed(lab.shell.read())

    rows = [row.rstrip() for row in screen.display]
    assert "| Welcome to BLE USART shell! |" in rows
    shown = r"\x1b[2J\x1b[H\x0d\x0a" + forged[2:].decode() + r"\x00\x5ctail"
    assert [row for row in rows if "Disconnected" in row] == [f"[ble_usart] Received data: {shown}"]
    assert phone.values(TX) == [written]


def test_the_echo_negotiates_what_it_can_and_pauses_between_retries(echo, device):
    without_long_packets = Phone(device, 9)
    assert without_long_packets.connect()
    assert "Tx Phy rate = 0x2  and Rx Phy rate = 0x2" in echo.watch(200)
    without_long_packets.disconnect()
    echo.watch(100)

    phone = Phone(device)
    echo.fail("rsi_ble_request_phy", 2)
    assert phone.connect()
    assert not any("Phy rate" in line for line in echo.watch(1400))
    assert any("Phy rate" in line for line in echo.watch(400))
    phone.disconnect()
    echo.watch(100)

    failure = "Failed to set data length, error code : 0x000000ab"
    echo.fail("rsi_ble_request_data_length", 1000)
    assert phone.connect()
    assert echo.watch(1300).count(failure) == 3
    phone.disconnect()
    echo.watch(600)
    assert echo.watch(2000) == []

    assert phone.connect()
    assert failure in echo.watch(100)
    echo.leave()
    assert phone.was_dropped()
