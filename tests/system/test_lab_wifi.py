"""The commands `wifi_cli_test`, `wifi_rf_test` and `wifi_calibration`."""

import re

import pytest

NOTE = (
    "NOTE: Receive stats testing should be done in a controlled environment "
    "(RF shield box or chamber)."
)
RECEIVING = f"Receive Statistics...\n{NOTE}"
STOP = "wifi_tx_stop"


def tx(channel, power, rate, length, mode):
    return f"wifi_tx channel={channel} power={power} rate={rate} length={length} mode={mode}"


def summary(passed, failed, total_passed, total_failed):
    return [
        f"CRC Average pass% = {passed:.6f},         CRC Average fail% = {failed:.6f}",
        f"Total : total_crc_pass {total_passed}, total_crc_fail {total_failed}",
    ]


@pytest.fixture
def rf_test(lab):
    assert lab.enter("wifi_rf_test") == ["Wi-Fi initialization successful", "start_app: 1"]
    return lab


@pytest.fixture
def calibration(lab):
    assert lab.enter("wifi_calibration")[-1] == "Transmit test started"
    assert lab.actions() == [tx(1, 12, 139, 30, 1), STOP, tx(1, 12, 139, 30, 2)]
    return lab


def test_the_radio_boots_in_each_mode_and_only_once(lab):
    for argument, announcement, radio in [
        ("0", "client mode", "on station"),
        ("1", "AP mode", "on"),
        ("", "STA + AP mode", "on station"),
        ("3", "enterprise client mode", "on station"),
        ("6", "Transmit Test mode", "on test"),
    ]:
        assert lab.run(f"wifi_cli_test wifi_init {argument}") == f"Started {announcement}"
        assert lab.radio == radio
        assert lab.run("wifi_cli_test wifi_init") == "Failed to start Wi-Fi interface: 0x12"
        lab.free_radio()

    lab.converse(
        ("wifi_cli_test wifi_deinit", "Failed to stop Wi-Fi interface: 0x11"),
        ("wifi_cli_test wifi_scan", "Failed to scan Wi-Fi: 0x11"),
        (
            "wifi_cli_test wifi_init 4",
            "Selected Wi-Fi mode is not supported. Try 'help'"
            "Failed to start Wi-Fi interface: 0xb36",
        ),
    )
    for line in ("wifi_cli_test", "wifi_cli_test nonsense"):
        assert lab.run(line).count("\n\twifi_") == 3
    answer = lab.run("wifi_cli_test wifi_init x")
    assert "illegal option -- x" in answer and answer.endswith("Started STA + AP mode")


def test_a_scan_lists_the_strongest_sixteen_or_says_why_not(lab, air, device):
    lab.run("wifi_cli_test wifi_init 0")
    assert lab.run("wifi_cli_test wifi_scan x").splitlines() == [
        "wifi_cli_test wifi_scan not used arg",
        "Scanning...",
        "0 scan results:",
        "End",
    ]

    names = ["n" * 32] + [f"net{index}" for index in range(19)]
    for index, name in enumerate(names):
        air.add_access_point(name, mode=2, rssi_dbm=-30 - index, passphrase="open-sesame")
    listing = lab.run("wifi_cli_test wifi_scan")
    rows = re.findall(r"(?m)^(\w+) +2, +1, +[0-9a-f:]{17}, +\d+,  (-\d+)$", listing)
    assert "16 scan results:" in listing
    assert rows == [(name, str(-30 - index)) for index, name in enumerate(names[:16])]

    lab.fail("scan_end")
    assert lab.run("wifi_cli_test wifi_scan").endswith("Failed to scan Wi-Fi: 0xab")
    device.command("fail sl_wifi_start_scan 5")
    assert lab.run("wifi_cli_test wifi_scan", 11_000) == "Scanning...\nFailed to scan Wi-Fi: 0x7"


def test_a_scan_shows_each_name_whole_and_with_its_control_bytes_escaped(lab, air):
    lab.run("wifi_cli_test wifi_init 0")
    # The last fills the radio's field, and so has no terminator.
    shown = {
        "\x1b[2J\x1b[Hhome\x07": r"\x1b[2J\x1b[Hhome\x07",
        "caf\u00e9\\": r"caf\xc3\xa9\x5c",
        "n" * 34: "n" * 34,
    }
    for index, name in enumerate(shown):
        air.add_access_point(name, rssi_dbm=-40 - index)
    listing = lab.run("wifi_cli_test wifi_scan")
    assert re.findall(r"(?m)^(\S+) +0, +1, ", listing) == list(shown.values())


def test_a_transmission_uses_the_settings_that_were_accepted(rf_test):
    rf_test.converse(
        ("tx_stop", "Transmit test not started"),
        ("tx_start", "Transmit test start Success"),
        ("set_power 5", "invalid state 2; expected to be in state 0"),
        ("set_rate 1", "invalid state 2; expected to be in state 0"),
        ("tx_stop", "Transmit test stop Success"),
        ("set_power 18", "Power set to 18"),
        ("set_power 19", "argument out of bounds; expected >= 2, <= 18, or 127"),
        ("set_power 1", "argument out of bounds; expected >= 2, <= 127"),
        ("set_channel 13", "Channel set: 2472 MHz"),
        ("set_channel 14", "Channel set: 2484 MHz"),
        ("set_channel 15", "argument out of bounds; expected >= 1, <= 14"),
        ("set_channel x", "expected numeric argument"),
        ("set_rate MCS7_SG", "Rate set"),
        ("set_mode cw_low", "Mode set"),
        (
            "set_mode",
            "expected string argument\navailable variants:\n"
            "  burst  continuous  cw  cw_low  cw_high",
        ),
        ("tx_start", "Transmit test start Success"),
    )
    rf_test.leave()
    assert rf_test.actions() == [
        *(tx(1, 127, 139, 100, 0), STOP),
        *(tx(14, 18, 775, 100, 1), STOP, tx(14, 18, 775, 100, 3), STOP),
    ]


def test_radio_failures_leave_the_rf_test_usable(rf_test):
    rf_test.run("set_mode cw")
    for function, line, answer in [
        ("sl_wifi_start_statistic_report", "rx", f"Receive test start failed 0xAB\n{NOTE}"),
        ("sl_si91x_transmit_test_start", "tx_start", "Transmit test start failed 0xAB"),
        ("sl_si91x_transmit_test_stop", "tx_stop", "Transmit test stop failed 0xAB"),
        ("sl_si91x_transmit_test_stop", "tx_start", "Transmit failed to stop ab"),
    ]:
        rf_test.fail(function)
        assert rf_test.run(line) == answer
    assert rf_test.run("tx_start") == "Transmit test start Success"
    assert rf_test.actions()[-1].endswith("mode=2")


def test_ten_reports_are_summed_up_unless_a_transmission_cuts_in(rf_test, device):
    device.command("generator 30 10 -61")
    rf_test.converse(
        ("set_channel 6", "Channel set: 2437 MHz"),
        ("rx", RECEIVING),
        ("rx", "Receive test already enabled"),
    )
    assert len(rf_test.watch(3500)) == 2 * 5
    assert rf_test.run("tx_start") == "Transmit test start Success"
    assert rf_test.watch(3000) == []

    assert rf_test.run("rx") == f"Transmit test stop Success\n{RECEIVING}"
    rf_test.fail("rx_report")
    report = ["Rx Stats", "crc_fail_cnt: 10", "crc_pass_cnt: 30", "rssi: -61"]
    reports = [line for n in range(1, 11) for line in [f"WIFI STATS Recieved packet# {n}", *report]]
    assert rf_test.watch(15_000) == reports + summary(75, 25, 300, 100)

    listening = ["wifi_rx channel=6", "wifi_rx_stop"]
    assert rf_test.actions() == [*listening, tx(6, 127, 139, 100, 0), STOP, *listening]
    assert rf_test.run("set_power 127") == "Power set to 127"


def test_odd_counts_silence_and_large_totals(rf_test, device):
    assert rf_test.run("rx 65536") == f"invalid argument\n{NOTE}"
    assert rf_test.run("rx 0") == RECEIVING
    assert rf_test.watch(2000)[-2:] == summary(0, 0, 0, 0)

    # The first of these two reports has no packets.
    assert rf_test.run("rx 2") == RECEIVING
    device.run(2500)
    device.command("generator 3 0 -40")
    assert rf_test.watch(2000)[-2:] == summary(100, 0, 1, 0)

    device.command("generator 60000 20000 -40")
    rf_test.run("rx 260")
    lines = rf_test.watch(262_000)
    assert lines[-7] == "WIFI STATS Recieved packet# 260"
    assert lines[-2:] == summary(75, 25, 260 * 60000, 260 * 20000)


def test_only_whole_lines_of_calibration_are_written(calibration):
    def written(arguments):
        answer = calibration.run(f"sl_calib_write {arguments}")
        if answer.startswith("sl_calib_write <target>"):
            return None
        return [int(value) for value in re.findall(r"[: ](-?\d+)", answer)]

    assert written("1 6 -1 2 -3") == [1, -1, 2, -3, 80, 0]
    assert written("0 6 4 5 6 -128 127") == [0, 4, 5, 6, -128, 127]
    for bad in ("", "1 6 7 7", "1 6 7 7 7 7", "1 6 7 7 7 7 128", "256 6 7 7 7"):
        assert written(bad) is None
    assert written("1 6 1 1 1") == [1, 1, 1, 1, -128, 127]
    assert len(calibration.actions()) == 3

    calibration.converse(
        ("sl_calib_write 2 6 0 0 0", "Calibration data write failed: 0x10022"),
        ("sl_freq_offset", "sl_freq_offset <freq_offset_in_KHz>"),
        ("sl_freq_offset -25", "Frequency offset correction successful"),
        ("sl_evm_offset 1", "sl_evm_offset <index> <evm_offset>"),
        (
            "sl_evm_offset 3 -4",
            "Transmit test stopped\nEVM offset correction successful\nTransmit test started",
        ),
        ("sl_evm_write 1 2 11 12 13 14 15", "EVM offset correction successful"),
    )
    assert calibration.run("sl_evm_write 1 2 3").startswith("sl_evm_write <target>")
    assert calibration.actions()[1:] == [
        "frequency_offset khz=-25",
        *(STOP, "evm_offset index=3 offset=-4", tx(1, 12, 139, 30, 2)),
        "evm_write target=1 flags=2 11b=11 slow=13 fast=12 mcs0=14 mcs7=15",
    ]


def test_each_setting_restarts_the_transmission_and_outlasts_the_command(calibration):
    started = "Transmit test started"
    calibration.converse(
        ("set_channel 14", "Invalid channel number"),
        ("set_power 1", "Invalid power value"),
        ("set_power", "set_power <power>  default=12, 2-18dBm, 127-max power"),
        ("set_mode x", "set_mode <index> 0-Burst, 1-Continuos, 2-CW, 3-CW-2,5, 4-CW+5"),
        ("set_channel 13", started),
    )
    assert calibration.actions() == [STOP, tx(13, 12, 139, 30, 1), STOP, tx(13, 12, 139, 30, 2)]
    assert len(calibration.run("set_rate 802.11n").splitlines()[2].split()) == 21

    calibration.converse(
        ("set_power 127", started),
        ("set_rate 5.5", f"{started}\nRate set"),
        ("set_mode 7", "Transmit test start failed: 0x10022"),
    )
    assert calibration.actions()[-1] == tx(13, 127, 4, 30, 7)
    calibration.leave()
    calibration.enter("wifi_calibration")
    assert calibration.actions()[-1] == tx(13, 127, 4, 30, 2)


def test_a_failed_calibration_step_is_reported_and_ends_its_sequence(calibration):
    for function, line, step in [
        ("sl_si91x_frequency_offset", "sl_freq_offset 1", "Frequency offset correction"),
        ("sl_si91x_calibration_read", "sl_calib_write 1 6 0 0 0", "Calibration data read"),
        ("sl_si91x_evm_write", "sl_evm_write 1 2 0 0 0 0 0", "EVM offset correction"),
        ("sl_si91x_transmit_test_stop", "sl_evm_offset 1 0", "Transmit test stop"),
        ("sl_si91x_evm_offset", "sl_evm_offset 1 0", "EVM offset correction"),
        ("sl_si91x_transmit_test_stop", "set_power 5", "Transmit test start"),
    ]:
        calibration.fail(function)
        assert calibration.run(line).splitlines()[-1] == f"{step} failed: 0xab"

    # A restart that fails in the continuous mode keeps the mode that was set for the next one.
    calibration.fail("sl_si91x_transmit_test_start")
    assert calibration.run("set_power 6") == "Transmit test start failed: 0xab"
    assert calibration.run("set_power 7") == "Transmit test started"
    assert calibration.actions()[-1] == tx(1, 7, 139, 30, 2)


def test_predistortion_is_measured_on_six_channels_and_then_stored(calibration):
    calibration.fail("sl_si91x_dpd_calibration")
    assert calibration.run("sl_process_dpd_calibration").splitlines()[-2:] == [
        "rsi_calibration_dpd_failed ab",
        "DPD calibration failed: 0xab",
    ]

    answer = calibration.run("sl_process_dpd_calibration", 25_000)
    assert re.findall(r"channel num (\w+)", answer) == list("1368bd")
    assert answer.endswith("calib-write pass\nDPD calibration successful")
    assert [action for action in calibration.actions() if not action.startswith("wifi_tx")] == [
        *(f"predistortion channel={channel} power=127" for channel in (1, 3, 6, 8, 11, 13)),
        "calibration_write target=1 flags=256",
    ]
