"""The Matter service as the host meets it on channel 8, with no controller about."""

import shutil
import struct

import object_store
import packets
import pytest

from matter_peer import Authority, commissioner
from matter_node import SAVE_DELAY_MS
from tools.host import Halted
from tools.host.channels.matter import FRAME_SIZE, FrameType, Matter, StartupMode
from tools.host.channels.wifi import Request, Security
from tools.host.frame import ChannelId
from tools.host.identity import SETUP, Identity

DECLARATION = b"declaration"
KEY_MAP = 0x87500


@pytest.fixture
def matter(device):
    """The channel, within the five seconds in which the node can be started."""
    return Matter(device)


def settle(matter):
    matter.device.run(200)
    return matter.reports()


def served(matter):
    """Returns once the node has served the requests so far, since it serves them in order."""
    matter.commission()


def newest_record(device):
    return list(object_store.records(device.state_dir))[-1]


def is_on_after_a_power_cut(matter):
    matter.device.restart()
    return matter.start(DECLARATION)[0]


def keep_busy(matter):
    """Holds the link until `cts free`, so that the node gets stuck in reporting the light."""
    matter.device.command("cts hold")
    for on in (True, False, True):
        matter.switch(on)


def test_a_late_start_is_announced_and_each_change_echoed(device, matter):
    device.link.wait_until_open(matter.ID)
    device.run(4700)
    matter.initialize(bytes(512))
    assert settle(matter) == [
        (FrameType.SWITCH_STATE, False),
        (FrameType.FABRIC_COUNT_UPDATE, 0),
        (FrameType.BACKEND_READY, None),
    ]

    for value in (7, 1, 0):
        matter.switch(value)
    assert settle(matter) == [(FrameType.SWITCH_STATE, True), (FrameType.SWITCH_STATE, False)]


def test_requests_before_the_node_runs_are_dropped(device, matter):
    matter.request(FrameType.COMMISSION)
    matter.switch(True)
    matter.reset()
    device.run(2000)

    assert matter.start(DECLARATION) == (False, 0)
    assert settle(matter) == []
    assert device.log.count("the node is not running") == 3
    assert "factory reset" not in device.log


def test_bad_frames_are_dropped_and_service_goes_on(device, matter):
    matter.initialize(bytes(513))
    matter.send(struct.pack("<H", FrameType.INITIALIZATION).ljust(FRAME_SIZE - 1, b"\0"))
    assert settle(matter) == []

    matter.start(DECLARATION)
    matter.initialize(DECLARATION)
    matter.send(b"")
    matter.send(struct.pack("<HB", FrameType.SWITCH_STATE, 1).ljust(FRAME_SIZE + 1, b"\0"))
    for frame_type in (0, 256, FrameType.BACKEND_READY, FrameType.PAIRING_CODES, 266):
        matter.request(frame_type)
    assert settle(matter) == []
    assert device.log.count("[W][MatterSrv]") == 5
    assert device.log.count("different Intercom protocol version") == 5

    matter.switch(True)
    assert matter.next(FrameType.SWITCH_STATE) is True


def test_wifi_goes_on_beside_a_node_that_never_started(device, air, matter):
    device.wait_for_log("Failed to start: 0x32", 6000)
    matter.initialize(DECLARATION)
    wifi = air.join()
    for _ in range(35):
        wifi.disconnect()
        matter.switch(True)
        wifi.connect("home", Security.WPA2, "open-sesame")
    assert matter.reports() == []
    assert "Failed to post" not in device.log


def test_wifi_goes_on_beside_a_node_whose_host_never_opens_its_channel(device, air, matter):
    matter.start(DECLARATION)
    matter.set_startup_mode(StartupMode.ON)
    served(matter)
    device.power_cycle()
    device.link.synchronise(unannounced={ChannelId.MATTER})
    matter.initialize(DECLARATION)
    device.run(500)
    wifi = air.join()
    wifi.disconnect()

    device.link.announce(ChannelId.MATTER)
    assert settle(matter) == [
        (FrameType.SWITCH_STATE, True),
        (FrameType.FABRIC_COUNT_UPDATE, 0),
        (FrameType.BACKEND_READY, None),
    ]
    matter.switch(False)
    assert matter.next(FrameType.SWITCH_STATE) is False


def test_wifi_goes_on_while_the_node_waits_for_its_initialization(device, air, matter):
    device.link.wait_until_open(matter.ID)
    start = device.now
    air.join()
    # The connection takes about 2 s, and the node waits 5 s for its initialization.
    assert device.now - start < 3000

    assert matter.start(DECLARATION) == (False, 0)
    matter.switch(True)
    assert matter.next(FrameType.SWITCH_STATE) is True


def test_a_flood_beside_a_busy_node_leaves_room_for_the_host(device, air, matter):
    matter.start(DECLARATION)
    air.join()

    keep_busy(matter)
    for _ in range(200):
        air.send(packets.udp(5540, 5540, bytes(1400)))
        device.run(2)
    matter.switch(False)
    matter.request(FrameType.COMMISSION)
    device.run(100)
    device.command("cts free")

    assert [value for _, value in settle(matter)] == [True, False, True, False, ("", "")]
    assert "Failed to post" not in device.log


def reset_behind_a_burst(node, peer, admin, fabrics):
    """Joins the node to `fabrics` more, then asks for a factory reset and sends a full burst
    behind it while the link is held."""
    for fabric_id in range(2, 2 + fabrics):
        commissioner.add_second_fabric(peer, admin, Authority(fabric_id))
    settle(node.host)

    keep_busy(node.host)
    node.host.reset()
    node.host.request(FrameType.COMMISSION)
    for _ in range(80):
        node.host.switch(True)


def test_a_burst_of_requests_leaves_room_for_those_before_it(device, node, peer, admin):
    reset_behind_a_burst(node, peer, admin, fabrics=2)
    device.run(600)
    device.command("cts free")

    assert [node.host.next(FrameType.FABRIC_COUNT_UPDATE) for _ in range(3)] == [2, 1, 0]
    device.wait_for_log("Performing factory reset")
    assert "too many requests are waiting" in device.log
    peer.pase(node.identity.passcode)


def test_a_reset_a_burst_a_flood_and_a_wifi_change_together_leave_the_node_serving(
    device, air, node, peer, admin
):
    # Each comes once those before it have taken what they can of the queue, so that the flood and
    # the Wi-Fi change find it at its fullest.
    reset_behind_a_burst(node, peer, admin, fabrics=4)
    device.run(450)
    for _ in range(100):
        for port in (5540, 5353):
            air.send(packets.udp(port, port, bytes(100)))
        device.run(2)
    node.wifi.request(Request.DISCONNECT)
    device.run(100)
    device.command("cts free")

    assert [node.host.next(FrameType.FABRIC_COUNT_UPDATE) for _ in range(5)] == [4, 3, 2, 1, 0]
    device.wait_for_log("Performing factory reset")
    assert "too many requests are waiting" in device.log and "Failed to post" not in device.log
    node.wifi.response()
    node.wifi.connect("home", Security.WPA2, "open-sesame")
    peer.pase(node.identity.passcode)


@pytest.mark.parametrize("board", ["linux"])
def test_a_hardware_version_without_text_is_served(node, peer, authority):
    node.restart(7, "")
    node.host.commission()
    client = commissioner.commission(peer, authority, node.identity.passcode)
    assert [client.read((0, 0x28, item)) for item in (7, 8)] == [7, ""]


@pytest.mark.parametrize(
    "passcode, codes",
    [
        (20202021, ("MT:-24J0AFN00KA0648G00", "3497-011-2332")),
        (12345678, ("", "")),
        (None, ("", "")),
    ],
    ids=["published example", "forbidden passcode", "no passcode"],
)
def test_pairing_codes_come_from_the_key_store(device, shell, matter, passcode, codes):
    identity = Identity(passcode, discriminator=3840)
    if passcode is None:
        del identity.records[SETUP, 4]
    identity.provision(shell)
    device.restart()
    matter.start(identity.declaration)

    assert matter.commission() == codes
    assert matter.commission() == codes
    assert str(identity.passcode) not in device.log


def test_the_light_starts_as_the_host_has_asked(device, matter):
    matter.start(DECLARATION)
    for mode, before, after in [
        (StartupMode.ON, False, True),
        (StartupMode.TOGGLE, True, False),
        (StartupMode.TOGGLE, False, True),
        (3, True, True),
        (StartupMode.OFF, True, False),
        (StartupMode.PREVIOUS, False, False),
    ]:
        matter.set_startup_mode(mode)
        matter.switch(before)
        served(matter)
        assert is_on_after_a_power_cut(matter) == after, mode


def test_a_reset_erases_the_settings_without_a_restart(device, matter):
    matter.start(DECLARATION)
    matter.set_startup_mode(StartupMode.ON)
    device.run(SAVE_DELAY_MS)
    matter.reset()
    device.wait_for_log("Performing factory reset")

    matter.switch(True)
    assert matter.next(FrameType.SWITCH_STATE) is True
    device.run(SAVE_DELAY_MS)
    assert not is_on_after_a_power_cut(matter)


def test_timers_run_on_when_the_tick_count_wraps(cold_device):
    cold_device.command(f"tick {2**32 - 2000}")
    cold_device.boot()
    matter = Matter(cold_device)
    matter.start(DECLARATION)
    # A new key's map is saved at once, a changed key's by a timer that ends past the wrap.
    matter.set_startup_mode(StartupMode.OFF)
    matter.set_startup_mode(StartupMode.ON)
    served(matter)
    assert cold_device.now < 1900
    assert newest_record(cold_device).key != KEY_MAP
    cold_device.run(SAVE_DELAY_MS)
    assert newest_record(cold_device).key == KEY_MAP
    assert is_on_after_a_power_cut(matter)


@pytest.mark.parametrize("board", ["linux"])
def test_a_power_cut_at_any_write_keeps_what_had_been_saved(device, matter, tmp_path):
    matter.start(DECLARATION)
    matter.set_startup_mode(StartupMode.ON)
    served(matter)
    device.power_off()
    saved = shutil.copytree(device.state_dir, tmp_path / "saved")

    # The start counts the boot, switches the light on under a new key, and saves the map.
    for budget in range(0, 10_000, 29):
        shutil.copytree(saved, device.state_dir, dirs_exist_ok=True)
        device.power_on()
        device.command(f"cut {budget}")
        try:
            device.boot()
            matter.start(DECLARATION)
            device.run(SAVE_DELAY_MS)
            break
        except Halted:
            assert is_on_after_a_power_cut(matter), budget
            device.power_off()
    assert 510 < budget < 9_000
