"""The Wi-Fi control channel and the link state."""

import pytest

from tools.host.channels.ble import UART_RX, Ble
from tools.host.channels.wifi import (
    Network,
    Report,
    Request,
    Security,
    State,
    Status,
    Wifi,
    WifiError,
)
from tools.host.frame import ChannelId
from tools.host.phone import Phone

MAC = bytes.fromhex("0251454c4f10")
FIRST_BSSID = bytes.fromhex("024150000001")

CONNECTED = Report(Status.OK, State.CONNECTED, FIRST_BSSID, -50, 1)
RECONNECTING = Report(Status.OK, State.RECONNECTING)
DISCONNECTED = Report(Status.OK, State.DISCONNECTED)


@pytest.fixture
def wifi(device):
    return Wifi(device)


@pytest.fixture
def joined(device, air):
    """The control channel of a device that has joined "home" and has reported it."""
    wifi = air.join()
    assert wifi.report() == CONNECTED
    return wifi


def refusal(request, *arguments):
    """The status with which a request fails."""
    with pytest.raises(WifiError) as error:
        request(*arguments)
    return error.value.status


def test_init_gives_the_address_and_no_stale_bytes(wifi, air):
    air.add_access_point("x" * 32)
    wifi.scan()
    wifi.request(Request.INIT)
    assert wifi.response() == (Request.INIT, Status.OK, MAC.ljust(1012, b"\0"))


def test_scan_translates_every_security_value(wifi, air):
    assert wifi.scan() == []

    known = {
        0: Security.OPEN,
        1: Security.WPA,
        2: Security.WPA2,
        3: Security.WEP,
        6: Security.WPA_WPA2_MIXED,
        7: Security.WPA3,
        8: Security.WPA3_TRANSITION,
    }
    expected = []
    for index, mode in enumerate([*range(12), 255]):
        ssid = f"mode{mode}".ljust(32 if mode == 2 else 0, "-")
        air.add_access_point(ssid, mode, -30 - index)
        expected.append(Network(ssid, known.get(mode, Security.UNSUPPORTED), -30 - index))
    assert wifi.scan() == expected


def test_scan_gives_28_networks_and_then_forgets_them(wifi, air):
    for index in range(35):
        air.add_access_point(f"net{index}", rssi_dbm=-90 + index)
    assert [found.ssid for found in wifi.scan()] == [f"net{index}" for index in range(34, 6, -1)]

    for index in range(1, 35):
        air.remove_access_point(f"net{index}")
    assert [found.ssid for found in wifi.scan()] == ["net0"]


def test_requests_are_served_while_a_scan_runs(wifi):
    for request in (Request.SCAN, Request.SCAN, Request.INIT):
        wifi.request(request)
    assert [wifi.response()[:2] for _ in range(3)] == [
        (Request.SCAN, Status.SCAN_NOT_POSSIBLE),
        (Request.INIT, Status.OK),
        (Request.SCAN, Status.OK),
    ]


def test_a_failed_scan_has_no_entries(device, wifi, air):
    air.add_access_point("home")
    for failure, status in [
        ("sl_wifi_start_scan 0x77", Status.ERROR),
        ("scan_end 0x10003", Status.ACCESS_POINT_NOT_FOUND),
        ("sl_wifi_get_stored_scan_results 0x10002", Status.SCAN_NOT_POSSIBLE),
    ]:
        device.command(f"fail {failure}")
        wifi.request(Request.SCAN)
        assert wifi.response() == (Request.SCAN, status, bytes(1012)), failure
    assert len(wifi.scan()) == 1
    assert "Failed to initiate scan: 77" in device.log
    assert "Scan finished with error: 0x10003" in device.log


def test_connect_in_each_security_mode(device, wifi, air):
    # Each field is full, and the name runs on past the 32 bytes that count.
    ssid, passphrase = "s" * 32, "secret-" + "p" * 57
    for security, mode in zip(Security, [0, 1, 2, 3, 6, 7, 8, 0]):
        air.add_access_point(ssid, mode, passphrase=passphrase)
        wifi.connect(ssid + "!!", security, passphrase)
        assert wifi.report() == CONNECTED, security
        wifi.disconnect()
        assert wifi.report() == DISCONNECTED, security
    assert "secret" not in device.log


def test_connect_failures(device, wifi, air):
    air.add_access_point("home", 2, passphrase="open-sesame")
    for credentials, status in [
        (("elsewhere", Security.WPA2, "open-sesame"), Status.ACCESS_POINT_NOT_FOUND),
        (("home", Security.WPA2, "open-barley"), Status.AUTHENTICATION_FAILED),
        (("home", Security.WPA2, ""), Status.AUTHENTICATION_FAILED),
        (("home", Security.WPA3, "open-sesame"), Status.AUTHENTICATION_FAILED),
        (("home", Security.OPEN), Status.AUTHENTICATION_FAILED),
    ]:
        assert refusal(wifi.connect, *credentials) == status, credentials

    good = ("home", Security.WPA2, "open-sesame")
    for function, message in [("profile", "profile"), ("credential", "passphrase")]:
        device.command(f"fail sl_net_set_{function} 0x77")
        assert refusal(wifi.connect, *good) == Status.ERROR
        assert f"Failed to set Wifi {message}: 77" in device.log

    assert set(wifi.reports()) == {DISCONNECTED}
    assert "open-" not in device.log
    wifi.connect(*good)


# A damaged channel byte turns channel 1 into channel 3.
@pytest.mark.parametrize(
    "damaged, flip, channel", [(-1, 1, 1), (0, 2, 3)], ids=["check", "channel"]
)
def test_the_dump_of_a_corrupted_connect_request_hides_the_passphrase(
    device, wifi, monkeypatch, damaged, flip, channel
):
    written = []
    monkeypatch.setattr(device.link, "write", written.append)
    wifi.request(Request.CONNECT, "home", Security.WPA2, "open-sesame")
    monkeypatch.undo()
    corrupted = bytearray(written[0])
    corrupted[damaged] ^= flip
    device.link.write(bytes(corrupted))

    assert "Stop condition reached" in device.wait_for_halt()
    hidden = ("** " * 32 + "\n") * 31 + "** " * 27
    assert device.log.count(f"chan : {channel}\nsize : 100\ndata : \n{hidden}\n") == 2
    assert "open-sesame".encode().hex(" ").upper() not in device.log


def test_connect_tries_three_times_with_pauses(device, wifi, air):
    air.add_access_point("home")
    wifi.init()
    device.command("fail sl_net_up 0x10028 3")
    wifi.request(Request.CONNECT, "home")
    device.run(745)
    assert not device.link.received[Wifi.ID]
    assert wifi.response(timeout_ms=30).status == Status.AUTHENTICATION_FAILED
    assert "Failed to bring Wifi interface UP: 10028" in device.log

    device.command("fail sl_wifi_connect 0x10003 2")
    wifi.connect("home")


def test_reports_come_every_15_seconds_until_disconnected(device, joined, air):
    air.add_access_point("home", 2, -71, "open-sesame")
    for _ in range(2):
        device.run(14000)
        assert joined.reports() == []
        device.run(1000)
        assert joined.reports() == [CONNECTED._replace(rssi_dbm=-71)]

    for function, message in [("wireless_info", "wireless info"), ("signal_strength", "RSSI")]:
        device.command(f"fail sl_wifi_get_{function} 0x77")
        device.run(15000)
        assert joined.reports() == [Report(Status.ERROR, State.CONNECTED)]
        assert f"Failed to get {message}: 77" in device.log

    joined.disconnect()
    device.run(31000)
    assert joined.reports() == [DISCONNECTED]
    assert refusal(joined.disconnect) == Status.ERROR


def test_a_lost_access_point_is_reported_and_regained(device, joined, air):
    air.remove_access_point("home")
    device.run(3900)
    assert joined.reports() == []
    device.run(300)
    assert joined.reports() == [RECONNECTING]
    device.run(60000)
    assert joined.reports() == [RECONNECTING] * 12

    air.add_access_point("home", 2, -60, "open-sesame")
    assert joined.report() == Report(Status.OK, State.CONNECTED, FIRST_BSSID[:5] + b"\2", -60, 6)


def test_a_changed_passphrase_ends_the_retries(device, joined, air):
    air.add_access_point("home", 2, passphrase="open-barley")
    device.run(30000)
    assert joined.reports() == [RECONNECTING, DISCONNECTED]
    assert "AP credentials were changed, disconnecting" in device.log


def test_the_host_can_end_the_retries(device, joined, air):
    air.remove_access_point("home")
    assert joined.report() == RECONNECTING
    joined.disconnect()
    air.add_access_point("home", 2, passphrase="open-sesame")
    device.run(30000)
    assert joined.reports() == [DISCONNECTED]


def test_the_radios_reports_move_the_state(device, joined):
    for state_code, reason, report, message in [
        (0x40, 0x01, None, ""),
        (0x85, 0x07, CONNECTED, ""),
        (0x90, 0x08, CONNECTED, ""),
        (0x90, 0x03, CONNECTED, "AP not found, current state: 1"),
        (0x90, 0x06, CONNECTED, "Deassociation by user request while disconnected"),
        (0x90, 0xFF, CONNECTED, "BUG: Unhandled reason code 0x7F, please report"),
        (0x9F, 0x01, RECONNECTING, "No response from AP, current state: 2"),
        (0x80, 0x00, CONNECTED, "IPv6 address is valid"),
        (0x90, 0x10, RECONNECTING, "No response from AP, current state: 2"),
        (0x90, 0x83, DISCONNECTED, "AP not found, current state: 0"),
        (0x90, 0x01, DISCONNECTED, "No response from AP, current state: 0"),
        (0x80, 0x00, DISCONNECTED, "Association while disconnected"),
    ]:
        logged = len(device.log)
        device.command(f"report {state_code} {reason}")
        device.run(3000)
        assert joined.reports() == ([report] if report else []), (state_code, reason)
        assert message in device.log[logged:]


def test_a_host_that_never_opens_the_channel_does_not_stop_bluetooth(cold_device):
    device = cold_device
    device.link.synchronise(unannounced={ChannelId.WIFI_CONTROL})
    ble = Ble(device)
    ble.start()
    for _ in range(5):
        device.command("report 0x90 6")
        device.run(10)

    phone = Phone(device)
    assert phone.connect() and phone.pair()
    phone.begin("write", UART_RX.uuid, "01")
    assert ble.written(UART_RX) == b"\x01"

    wifi = Wifi(device)
    device.link.announce(ChannelId.WIFI_CONTROL)
    device.run(20)
    assert wifi.reports() == []
    device.command("report 0x90 6")
    assert wifi.report() == DISCONNECTED


@pytest.mark.parametrize(
    "function, radio_is_up", [("sl_wifi_init", False), ("sl_wifi_get_mac_address", True)]
)
def test_the_service_outlives_a_failed_start(cold_device, air, function, radio_is_up):
    cold_device.command(f"fail {function} 0x77")
    cold_device.boot()
    cold_device.wait_for_log("Failed to initialise Wifi: 77")
    air.add_access_point("home")

    wifi = Wifi(cold_device)
    assert refusal(wifi.connect, "home") == Status.ERROR
    assert refusal(wifi.disconnect) == Status.ERROR
    if radio_is_up:
        assert wifi.init() == MAC
    else:
        assert refusal(wifi.init) == refusal(wifi.scan) == Status.ERROR


def test_malformed_requests_are_dropped(device, wifi):
    malformed = [b"", bytes(99), bytes(101), bytes(1019), b"\4" + bytes(99), b"\xff" + bytes(99)]
    for request in malformed:
        wifi.send(request)
    device.wait_for_log("Ignoring a request", times=len(malformed))
    assert wifi.receive_all() == []
    assert wifi.init() == MAC


def test_requests_beyond_the_queue_are_refused(device, wifi):
    # Three attempts at a network that is not there keep the service busy for 1350 ms.
    wifi.init()
    for request in [Request.CONNECT] + [Request.INIT] * 3 + [Request.SCAN] * 10:
        wifi.request(request, "elsewhere")
    device.run(700)
    assert [wifi.response(0) for _ in range(10)] == [(Request.SCAN, Status.ERROR, bytes(1012))] * 10
    assert device.log.count("the queue is full") == 10

    assert wifi.response()[:2] == (Request.CONNECT, Status.ACCESS_POINT_NOT_FOUND)
    assert [wifi.response()[:2] for _ in range(3)] == [(Request.INIT, Status.OK)] * 3
    assert wifi.scan() == []


def test_an_impossible_security_mode_stops_the_system_as_it_arrives(device, wifi):
    # The attempts at a network that is not there would hold the request back for 1350 ms.
    wifi.request(Request.CONNECT, "elsewhere")
    wifi.request(Request.CONNECT, "home", 8)
    assert "Invalid WifiSecurityMode value" in device.wait_for_halt(timeout_ms=300)
