"""What the laboratory's commands share: their start and end, and the services without a radio."""

import re

import pytest

import memory
from key_store import WRAP, KeyStore
from lab import Lab
from tools.host.channels import crypto_backup
from tools.host.channels.ble import BATTERY_LEVEL, UART_RX, UART_TX, Ble, Command
from tools.host.channels.matter import FrameType, Matter
from tools.host.channels.tls_crypto import TlsCrypto
from tools.host.channels.wifi import Request, State, Status, Wifi, WifiError
from tools.host.identity import Identity
from tools.host.phone import Phone, advertising
from tools.host.text import plain

# For each command, what the radio is booted as and a sub-command that leaves a test running.
COMMANDS = {
    "wifi_rf_test": ("on test", "rx"),
    "wifi_calibration": ("on test", "set_power 5"),
    "ble_per_test": ("on bluetooth", "rx"),
    "ble_test": ("on bluetooth", "tx"),
    "ble_ibeacon": ("on station bluetooth", None),
    "ble_usart_echo": ("on station bluetooth", None),
}

# For each command, the calls whose failure ends its start, and how the failure's line begins.
FATAL_STEPS = {
    "wifi_rf_test": {
        "sl_wifi_set_callback": "Failed to set stats callback",
        "sl_wifi_set_antenna": "Failed to start set Antenna",
    },
    "wifi_calibration": {
        "sl_si91x_transmit_test_start": "Transmit test start failed",
        "sl_si91x_transmit_test_stop": "Transmit test stop failed",
    },
    "ble_per_test": {
        "sl_si91x_set_device_region": "Failed to set region",
        "sl_si91x_disable_radio": "Failed to disable WLAN radio",
        "sl_wifi_get_firmware_version": "Failed to fetch firmware version",
        "rsi_bt_get_local_name": "Failed to get local name",
    },
    "ble_test": {"rsi_bt_get_local_device_address": "Get local device address failed"},
    "ble_ibeacon": {
        "rsi_bt_set_local_name": "Failed to set local name",
        "rsi_ble_set_advertise_data": "Set Advertise Data Failed",
        "rsi_ble_set_scan_response_data": "Set Scan Response Data Failed",
        "rsi_ble_start_advertising": "Failed to start advertising",
    },
    "ble_usart_echo": {
        "rsi_bt_get_local_device_address": "Get local device address failed",
        "rsi_ble_add_attribute": "Failed to add the service",
        "rsi_ble_start_advertising": "Failed to start advertising",
    },
}

# For each command whose start goes on without the firmware version, the last line of its start.
STARTED = {
    "ble_test": "Local device address C2:51:45:4C:4F:12",
    "ble_ibeacon": "Start advertising ...",
    "ble_usart_echo": "Start advertising ... Local Name : WMR_Usart_Echo",
}

NOT_STARTED = "The test did not start; `exit` and try again"
HELD = "The Wi-Fi service holds the radio; `wifi_cli_test wifi_deinit` frees it"
RED = "\x1b[31m"


def free_heap(shell):
    # Lines of one length fill the history, so that it takes the same room each time.
    for index in range(10, 30):
        shell.run(f"echo {index}")
    return memory.free_heap(shell)


def refusal(request, *arguments):
    with pytest.raises(WifiError) as error:
        request(*arguments)
    return error.value.status


@pytest.mark.parametrize("command", COMMANDS)
def test_a_start_while_the_wifi_service_holds_the_radio_leaves_it_the_radio(
    shell, device, air, command
):
    lab, wifi = Lab(shell), air.join()
    wifi.reports()

    lines = lab.enter(command)
    assert re.search(r"[Ff]ailed.*0x0*12$", lines[0])
    assert lines[1] == HELD
    if subcommand := COMMANDS[command][1]:
        shell.type(subcommand + "\r")
        device.run(100)
        assert f"{subcommand}\r\n{RED}{NOT_STARTED}" in shell.read().decode()
    lab.leave()

    device.run(16_000)
    assert {(report.status, report.state) for report in wifi.reports()} == {
        (Status.OK, State.CONNECTED)
    }
    assert [network.ssid for network in wifi.scan()] == ["home"]
    # The service still hears its radio's news.
    air.remove_access_point("home")
    assert wifi.report().state == State.RECONNECTING


@pytest.mark.parametrize("command", COMMANDS)
def test_a_failed_step_ends_the_start_and_the_radio(lab, command):
    for function, complaint in FATAL_STEPS[command].items():
        lab.fail(function)
        assert re.search(f"(?im)^{complaint}.*ab$", "\n".join(lab.enter(command))), function
        assert lab.radio == "off"
        if subcommand := COMMANDS[command][1]:
            assert lab.run(subcommand) == NOT_STARTED
        lab.leave()


@pytest.mark.parametrize("command", STARTED)
def test_a_start_goes_on_without_the_firmware_version(lab, command):
    lab.fail("sl_wifi_get_firmware_version")
    lines = lab.enter(command)
    assert re.fullmatch(r"(?i)Firmware version Failed, Error Code : 0x.*ab", lines[1])
    assert lines[-1] == STARTED[command]
    assert lab.radio == COMMANDS[command][0]
    lab.leave()


@pytest.mark.parametrize("command", COMMANDS)
def test_leaving_in_any_way_ends_the_radio_and_frees_the_heap(lab, shell, device, command):
    mode, subcommand = COMMANDS[command]

    def lose_session():
        shell.disconnect()
        shell.spawn()

    def begin_test():
        lab.enter(command)
        assert lab.radio == mode
        assert lab.run(subcommand) if subcommand else Phone(device).connect()
        device.run(100)

    def visit():
        for leave in (lab.leave, lose_session):
            begin_test()
            leave()
            device.wait_for(lambda: lab.radio == "off")
        shell.type(f"{command}\rexit\r")
        device.run(2000)
        assert lab.radio == "off"
        return free_heap(shell)

    before = visit()
    for _ in range(3):
        visit()
    assert visit() == pytest.approx(before, abs=32)


def test_a_session_lost_in_mid_scan_leaves_the_heap_as_it_was(lab, shell, device, air):
    air.add_access_point("home")

    def visit():
        lab.run("wifi_cli_test wifi_init 0")
        shell.type("wifi_cli_test wifi_scan\r")
        shell.read_until("Scanning...")
        shell.disconnect()
        shell.spawn()
        # The radio ends the scan that the command has left, and reports to no one.
        device.run(1000)
        lab.fail("sl_wifi_start_scan")
        assert lab.run("wifi_cli_test wifi_scan") == "Failed to scan Wi-Fi: 0xab"
        assert "1 scan results:" in lab.run("wifi_cli_test wifi_scan")
        lab.free_radio()
        return free_heap(shell)

    before = visit()
    for _ in range(3):
        visit()
    assert visit() == pytest.approx(before, abs=32)


# Sub-commands that run for seconds: where they run, what each prints once it is under way, and a
# line typed behind it with the start of that line's answer.
LONG_RUNS = {
    "calibration": (
        "wifi_calibration",
        "sl_process_dpd_calibration",
        "channel num 1\r\n",
        ("sl_evm_write", "sl_evm_write <target>"),
    ),
    "scan": (
        "wifi_cli_test wifi_init 0",
        "wifi_cli_test wifi_scan",
        "Scanning...",
        ("echo typed ahead", "typed ahead"),
    ),
}


@pytest.mark.parametrize("run", LONG_RUNS)
def test_a_long_subcommand_keeps_what_is_typed_behind_it_and_stops_at_once_for_a_lost_session(
    lab, shell, device, run
):
    entry, line, under_way, (typed_ahead, answer) = LONG_RUNS[run]
    lab.enter(entry)

    def begin(keys=""):
        if run == "scan":
            # The radio takes the scan, and never ends it.
            device.command("fail sl_wifi_start_scan 5")
        shell.type(line + "\r" + keys)
        shell.read_until(under_way)

    begin(typed_ahead + "\r")
    device.run(21_000)
    assert f"{typed_ahead}\n{answer}" in plain(shell.read())

    begin()
    shell.disconnect()
    start = device.now
    shell.spawn()
    assert device.now - start < 1000


def test_wifi_requests_get_errors_once_the_radio_is_down(shell, device, air):
    wifi = air.join()
    wifi.request(Request.SCAN)
    device.run(100)
    Lab(shell).free_radio()

    assert wifi.response(11_000)[:2] == (Request.SCAN, Status.ERROR)
    for request in (wifi.init, wifi.scan, wifi.disconnect):
        assert refusal(request) == Status.ERROR
    assert refusal(wifi.connect, "home") == Status.ERROR
    device.run(20_000)
    assert wifi.reports()[-1].status == Status.ERROR


def test_the_hosts_scans_are_answered_after_the_operators(shell, device, air):
    air.add_access_point("home")
    wifi = Wifi(device)
    for line in ("wifi_scan", "wifi_deinit", "wifi_init 0"):
        shell.run(f"wifi_cli_test {line}")
        if line != "wifi_deinit":
            assert [network.ssid for network in wifi.scan()] == ["home"]


def test_a_scan_that_the_radio_refuses_leaves_the_running_one_its_results(shell, device, air):
    air.add_access_point("home")
    wifi = Wifi(device)
    wifi.request(Request.SCAN)
    device.run(20)
    assert Lab(shell).run("wifi_cli_test wifi_scan") == "Failed to scan Wi-Fi: 0x10002"
    assert wifi.response()[:2] == (Request.SCAN, Status.OK)

    shell.type("wifi_cli_test wifi_scan\r")
    shell.read_until("Scanning...")
    assert refusal(wifi.scan) == Status.SCAN_NOT_POSSIBLE
    assert "1 scan results:" in shell.read_until(">: ")


def test_ble_cannot_be_started_without_its_radio(lab, device):
    ble = Ble(device)
    assert not ble.command(Command.INIT).result
    lab.enter("wifi_rf_test")
    assert not ble.command(Command.INIT).result
    assert not ble.command(Command.ENABLE).result


def test_ble_requests_get_errors_once_the_radio_is_down(shell, device):
    ble, phone = Ble(device), Phone(device)
    ble.start()
    assert phone.connect() and phone.pair() and phone.subscribe(UART_TX.uuid)
    # The radio goes while a write waits for the host, and an indication for the phone.
    phone.begin("write", UART_RX.uuid, "01")
    ble.written(UART_RX)
    phone.begin("stall")
    ble.begin_update(UART_TX, bytes(100))
    Lab(shell).free_radio()

    ble.update_reply(UART_TX, 6000)
    ble.confirm(UART_RX)
    assert ble.update(BATTERY_LEVEL, b"\1") == (0, b"The radio is down")
    assert not ble.command(Command.ENABLE).result
    assert not ble.command(Command.SET_DEVICE_NAME, b"name").result
    ble.command(Command.FORGET_PAIRING)
    assert ble.command(Command.DISABLE).result
    assert not ble.command(Command.ENABLE).result


@pytest.mark.parametrize("started_before", [False, True])
def test_the_hosts_ble_requests_leave_a_laboratory_test_alone(shell, device, started_before):
    ble, lab, phone = Ble(device), Lab(shell), Phone(device)
    if started_before:
        ble.start()
        assert phone.connect()
    lab.free_radio()
    phone.was_dropped()
    lab.enter("ble_usart_echo")
    echoing = advertising(device)

    assert not ble.command(Command.INIT).result
    assert not ble.command(Command.ENABLE).result
    assert not ble.command(Command.SET_DEVICE_NAME, b"name").result
    ble.command(Command.FORGET_PAIRING)
    ble.command(Command.DISABLE)
    assert "RPA disabled" not in device.log and "line 278" not in device.log
    if started_before:
        assert ble.update(BATTERY_LEVEL, b"\1") == (0, b"The radio is down")
    assert advertising(device) == echoing

    # The phone that the service knew comes back to the test, which keeps it whatever the host asks.
    assert phone.connect() and phone.subscribe(UART_TX.uuid) and phone.write(UART_RX.uuid, b"hi")
    assert "Received data: hi" in lab.watch(1000)
    assert phone.values(UART_TX.uuid) == [b"hi"]
    ble.command(Command.DISABLE)
    assert not phone.was_dropped()


def test_keys_are_out_of_reach_once_the_radio_is_down(shell, device):
    keys, tls, backup = KeyStore(shell), TlsCrypto(device), crypto_backup.CryptoBackup(device)
    keys.run("gen_csr 0 10 0 CN=pad")
    assert tls.sign(0, b"hello")
    Lab(shell).free_radio()

    assert tls.sign(0, b"hello") is None and tls.certificate(0) is None
    keys.write(0, 1, bytes(16), WRAP, succeeds=False)
    for line in ("read 0 8 10", "gen 0 8 2 1", "gen_csr 0 3 0 CN=pad", "wipe 0"):
        keys.refused(line)
    for request in (backup.read, backup.wipe):
        with pytest.raises(crypto_backup.Refused):
            request()


@pytest.mark.parametrize("started_before", [False, True])
def test_matter_answers_once_the_radio_is_down(shell, device, air, started_before):
    identity = Identity()
    identity.provision(shell)
    device.restart()
    shell.spawn()
    matter = Matter(device)
    if started_before:
        matter.start(identity.declaration)
        air.join()
    Lab(shell).free_radio()
    if not started_before:
        matter.start(identity.declaration)

    assert matter.commission() == ("", "")
    matter.switch(True)
    assert matter.next(FrameType.SWITCH_STATE) is True
