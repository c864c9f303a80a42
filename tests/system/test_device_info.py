"""The device information, on channel 9 and in the shell."""

import re

import pytest

from tools.host import ChannelId, Device
from tools.host.channels.shell import Shell
from tools.host.channels.sl_info import SlInfo

# Patterns, in the order of the report, for a chip whose boot record is all zeros.
PROPERTIES = {
    "sl_firmware_commit": r"\w+",
    "sl_firmware_commit_dirty": "true|false",
    "sl_firmware_branch": r"\S+",
    "sl_firmware_version": r"\S+",
    "sl_firmware_builddate": r"\d{4}-\d\d-\d\d",
    "sl_firmware_target": "72",
    "sl_firmware_api_major": "0",
    "sl_firmware_api_minor": "0",
    "sl_firmware_origin_fork": ".+",
    "sl_firmware_origin_git": ".*",
    "sl_wifi_mac": "02:51:45:4c:4f:10",
    "sl_ble_mac": "c2:51:45:4c:4f:12",
    # The radio's build number is 0x0103, of which the low byte is shown.
    "sl_nwp_firmware": r"171b\.2\.14\.1\.5\.0\.3",
    "sl_nwp_antirollback": "false",
    "sl_nwp_signature": "false",
    "sl_nwp_encrypt": "none",
    "sl_nwp_secureboot": "false",
    "sl_m4_antirollback": "false",
    "sl_m4_signature": "false",
    "sl_m4_encrypt": "false",
    "sl_m4_secureboot": "false",
    "sl_m4_encryptionmode": "none",
    "sl_m4_accessfromtass": "true",
    "sl_m4_debug": "true",
    "sl_nwp_debug": "true",
    "sl_mbr_variant": "00",
}
FROM_THE_RADIO = ["sl_nwp_firmware", "sl_ble_mac", "sl_wifi_mac"]


def test_a_late_host_gets_every_property_in_order(cold_device):
    cold_device.link.synchronise(unannounced={ChannelId.SL_INFO})
    # Meanwhile the rest of the device serves, command after command.
    shell = Shell(cold_device)
    shell.spawn()
    for _ in range(3):
        assert shell.run("uptime").startswith("Uptime: ")
    cold_device.run(3000)
    assert SlInfo(cold_device).receive_all() == []

    cold_device.link.announce(ChannelId.SL_INFO)
    properties = SlInfo(cold_device).read()
    assert list(properties) == list(PROPERTIES)
    for key, pattern in PROPERTIES.items():
        assert re.fullmatch(pattern, properties[key]), key


def test_the_shell_prints_the_same(device, shell):
    expected = [f"{key:30}: {value}" for key, value in SlInfo(device).read().items()]
    assert shell.run("device_info").splitlines() == expected


def test_each_field_of_the_boot_record_shows_in_its_own_property(program, tmp_path):
    def properties(record):
        (tmp_path / "boot_record.bin").write_bytes(record)
        with Device(program, tmp_path) as device:
            device.boot()
            return SlInfo(device).read().items()

    blank = properties(b"")
    for byte, value, changed in [
        (337, 0x40, {"nwp_secureboot": "true"}),
        (337, 0x80, {"nwp_antirollback": "true"}),
        (338, 0x01, {"nwp_signature": "true"}),
        (338, 0x02, {"m4_antirollback": "true"}),
        (338, 0x04, {"m4_signature": "true"}),
        (343, 0xFB, {"nwp_encrypt": "ctr"}),
        (343, 0x06, {"nwp_encrypt": "unknown"}),
        (345, 0x10, {"m4_secureboot": "true"}),
        (345, 0x20, {"m4_encrypt": "true"}),
        (351, 0x10, {"nwp_debug": "false"}),
        (354, 0x04, {"m4_debug": "false"}),
        (354, 0x10, {"m4_accessfromtass": "false"}),
        (357, 0xEF, {"m4_encryptionmode": "xts"}),
        (404, 0x9B, {"mbr_variant": "9b"}),
    ]:
        difference = properties(bytes(byte) + bytes([value])) - blank
        assert {key.removeprefix("sl_"): text for key, text in difference} == changed


@pytest.mark.parametrize(
    "failure, unknown",
    [
        ("sl_wifi_init 1", FROM_THE_RADIO),
        ("sl_wifi_get_firmware_version 1 9", []),
        ("rsi_bt_get_local_device_address 1 10", FROM_THE_RADIO[1:]),
    ],
)
def test_the_radio_is_asked_ten_times(cold_device, failure, unknown):
    cold_device.command(f"fail {failure}")
    cold_device.boot()
    properties = SlInfo(cold_device).read()
    assert list(properties) == list(PROPERTIES)
    assert [key for key in FROM_THE_RADIO if properties[key] == "unknown"] == unknown
    assert cold_device.log.count("Failed to get NWP info") == (1 if unknown else 0)
