"""The link itself: synchronisation, announcements, and each way in which it fails."""

import random
import re

import pytest

from sweep import points
from tools.host import ChannelId, Timeout, frame
from tools.host.channels.shell import Shell
from tools.host.channels.input import Action, Button, ButtonEvent, EncoderEvent, Input
from tools.host.channels.status_lights import Preset, StatusLights
from tools.host.link import Link

PRESS = ButtonEvent(Button.OK, Action.PRESS)


def times_of(device, message):
    """When the link logged an error, in milliseconds."""
    lines = re.findall(rf"^(\d+) \[E\]\[Intercom\w+\] {message}$", device.log, re.MULTILINE)
    return [int(time) for time in lines]


def assert_serves_the_host(device):
    StatusLights(device).run_preset(Preset.STATIC_COLOR, (128, 0, 0))
    device.wait_for(lambda: device.led() == (30000, 0, 0), what="the light")


def start_a_frame_and_hold_it(device):
    device.run(500)
    device.command("cts hold")
    device.set_pin("gpio_sw_ok", low=True)
    device.run(50)


def test_first_synchronisation(cold_device):
    device, link = cold_device, cold_device.link
    device.wait_for(lambda: link.leaders)
    assert link.device_starts == 1

    link.leaders.clear()
    device.run(500)
    assert link.leaders == b"\x55" * 100

    # A host may echo more leaders than were needed.
    link.write(b"\x55" * 20)
    device.run(100)
    assert link.leaders.lstrip(b"\x55") == b"\xaa"

    link.write(b"\xaa")
    device.run(99)
    assert not link.announced
    device.run(200)
    assert {ChannelId.INPUT, ChannelId.STATUS_LIGHTS} <= set(link.announced)
    assert len(link.announced) == len(set(link.announced))
    assert "THIS side ready: StatusLights" in device.log
    assert link.device_starts == 1


def test_late_host_is_met_by_a_later_attempt(cold_device):
    cold_device.wait_for_log("retrying (#8)")
    cold_device.command("pulse")
    cold_device.boot()
    assert cold_device.link.device_starts == 3
    assert_serves_the_host(cold_device)


def test_silent_host(cold_device):
    cold_device.run(27_000)
    left = re.findall(r"Initial sync failed, retrying \(#(\d+)\) in 500 ms", cold_device.log)
    assert left == list("9876543210")
    assert cold_device.link.device_starts == 10
    errors = times_of(cold_device, "Externally requested sync failed")
    assert errors == pytest.approx([15_200, 20_200, 25_200], abs=200)

    with pytest.raises(Timeout):
        cold_device.boot()


def test_nothing_is_sent_before_the_host_announces_the_channel(cold_device):
    cold_device.link.handshake()
    cold_device.set_pin("gpio_sw_ok", low=True)
    cold_device.run(1000)
    assert Input(cold_device).events() == []

    cold_device.link.announce(ChannelId.INPUT)
    cold_device.run(20)
    assert Input(cold_device).events() == [PRESS]
    assert "OTHER side ready: Input" in cold_device.log


def test_resynchronisation_keeps_announcements_and_repeats_the_lights(device):
    device.run(1000)
    before = len(device.link.announced)
    for _ in range(2):
        device.link.handshake()
    assert device.link.announced[before:] == [ChannelId.STATUS_LIGHTS] * 2

    device.set_pin("gpio_sw_ok", low=True)
    device.run(50)
    assert Input(device).events() == [PRESS]


def test_resynchronisation_waits_for_the_frame_in_flight(device):
    start_a_frame_and_hold_it(device)
    device.link.leaders.clear()
    device.command("pulse")
    device.run(500)
    device.command("cts free")
    device.link.handshake()
    assert Input(device).events() == [PRESS]
    assert_serves_the_host(device)


def test_resynchronisation_under_traffic_loses_nothing(device):
    device.run(500)
    for round_number in range(8):
        for shade in range(round_number + 1):
            StatusLights(device).run_preset(Preset.STATIC_COLOR, (0, 0, 32 * shade))
        device.command("turn 5")
        device.run(round_number // 2)
        device.link.handshake()
        device.run(20)
        assert device.led() == (0, 0, 7500 * round_number)
        events = Input(device).events()
        assert all(isinstance(event, EncoderEvent) for event in events)
        assert sum(event.delta for event in events) == 5


def test_resynchronisation_recovers_from_half_a_frame(device):
    device.run(500)
    whole = frame.encode(ChannelId.META, b"\0\0")
    device.link.write(whole + whole[:500])
    device.run(100)
    device.link.handshake()
    device.run(2000)
    assert_serves_the_host(device)


def test_unanswered_resynchronisation_is_a_lasting_error(device):
    device.run(500)
    device.link.answering = False
    start = device.now
    device.command("pulse")
    device.run(7000)
    errors = times_of(device, "Externally requested sync failed")
    assert errors == pytest.approx([start + 1000, start + 6000], abs=50)

    with pytest.raises(Timeout):
        device.link.handshake()


RED_LIGHT = frame.encode(
    ChannelId.STATUS_LIGHTS, bytes([Preset.STATIC_COLOR, 0, 0, 128]).ljust(12, b"\0")
)


# The device stops receiving a few ms after the fall, at a moment that differs by board, and a frame
# that starts then stands in front of the host's answers.
@pytest.mark.parametrize(
    "starts_at",
    [None, 2, 3, "half"],
    ids=["idle", "a frame 2 ms after", "a frame 3 ms after", "half through a frame"],
)
def test_pulse_that_the_host_did_not_ask_for_is_answered(shell, starts_at):
    # The line is shared, so the host sees it fall as the device does, whoever pulled it.
    device = shell.device
    if starts_at == "half":
        device.link.write(RED_LIGHT[:500])
        device.run(1)
    device.command("pulse")
    if starts_at == "half":
        device.link.write(RED_LIGHT[500:])
    elif starts_at is not None:
        device.run(starts_at)
        device.link.write(RED_LIGHT)
    device.run(3000)
    assert "Externally requested sync failed" not in device.log
    assert device.link.handshakes == 2
    assert shell.run("uptime").startswith("Uptime: ")
    assert device.led() == (None if starts_at is None else (30000, 0, 0))


@pytest.mark.parametrize("in_own_frame", [True, False], ids=["in its frame", "in the device's"])
def test_host_that_restarts_recovers_the_link(shell, in_own_frame):
    device = shell.device
    # The host goes down in the middle of a frame, and remembers only what the device announced.
    if in_own_frame:
        device.link.write(frame.encode(ChannelId.CLI, b"\x82up")[:600])
        device.run(100)
    else:
        shell.type("help\r")
        device.wait_for(lambda: device.link.is_in_frame, what="the middle of a frame")
    device.link = Link(device, announced=device.link.announced)
    device.run(2000)

    device.link.recover()
    shell = Shell(device)
    shell.disconnect()
    shell.spawn()
    assert shell.run("uptime").startswith("Uptime: ")


def test_host_that_takes_no_bytes_is_a_lasting_error(device):
    start_a_frame_and_hold_it(device)
    device.run(900)
    assert "Other side has died" not in device.log
    device.run(200)
    assert "Other side has died" in device.log

    # The held frame is the last to leave, but reception goes on.
    device.command("cts free")
    device.set_pin("gpio_sw_ok", low=False)
    device.run(5000)
    assert len(times_of(device, "Other side has died")) == 2
    assert Input(device).events() == [PRESS]
    assert_serves_the_host(device)


def test_transmit_limit_counts_from_the_start_of_the_frame_in_flight(shell):
    device = shell.device
    # The transmit timer runs from the first frame of the output, and is due while this one waits.
    shell.type("help\r")
    device.wait_for(lambda: device.link.is_in_frame, what="the middle of a frame")
    device.command("cts hold")
    held = device.now
    device.run(990)
    assert "Other side has died" not in device.log
    device.run(30)
    assert times_of(device, "Other side has died") == pytest.approx([held + 1000], abs=2)


@pytest.mark.parametrize(
    "header, size",
    [(b"\x03\x02\x00", 2), (b"\x03\xfc\x03", 1020), (b"\x03\xff\xff", 65535)],
    ids=["check", "size", "huge size"],
)
def test_corrupted_frame_is_dumped_and_ends_in_the_watchdog(device, header, size):
    device.run(500)
    start = device.now
    device.link.write(header + b"\xab" * 1019 + b"\x34\x12")
    assert "[IntercomWatchdogSrv] Stop condition reached" in device.wait_for_halt()

    # Its data are hidden, since a damaged channel byte might have been the Wi-Fi control channel's.
    rows = ("** " * 32 + "\n") * 31 + "** " * 27
    assert device.log.count(f"chan : 3\nsize : {size}\ndata : \n{rows}\ncheck: 0x1234\n") == 2
    assert len(times_of(device, "Corrupted frame received")) == 1
    assert times_of(device, "Stop condition reached") == pytest.approx([start + 900], abs=20)


@pytest.mark.parametrize("board", ["m4"])
def test_watchdog_has_stack_for_its_last_words(shell, air):
    # The shell's view of the log is the deepest way out, and frames from the air interrupt it.
    device = shell.device
    air.join()
    shell.type("log\r")
    shell.read_until("stop...")
    device.link.write(bytes(1023) + b"?")
    device.run(890)
    for _ in range(1000):
        air.send(bytes(12) + b"\x86\xdd")
    report = device.wait_for_halt()
    assert "Stop condition reached" in report
    assert int(re.search(r"stack watermark: (\d+)", report)[1]) >= 64


def test_watchdog_stops_a_host_that_stalls_in_the_next_frame(device):
    device.run(500)
    whole = frame.encode(ChannelId.META, b"\0\0")
    device.link.write(whole + whole[:100])
    device.run(850)
    device.link.write(whole[100:] + whole[:100])
    last_arming = device.now
    device.run(850)
    assert "Stop condition" not in device.log
    assert "Stop condition reached" in device.wait_for_halt(1000)
    # The watchdog's timer was due before the last arming, and looked again 900 ms after it.
    assert times_of(device, "Stop condition reached") == pytest.approx([last_arming + 900], abs=20)


@pytest.mark.parametrize("channel", [ChannelId.INPUT, ChannelId.DEBUG], ids=lambda c: c.name)
def test_frame_for_a_channel_that_does_not_receive_stops_the_device(device, channel):
    device.link.write(frame.encode(channel, b"?"))
    assert "rx_callback==NULL, other side sent data" in device.wait_for_halt()


def check_code_by_its_definition(data):
    """The check code a byte at a time, straight from the link's page."""
    code = 0
    for byte in data:
        top = byte ^ (code >> 8)
        code = ((code << 8) ^ top ^ (top << 1) ^ (top << 2)) & 0xFFFF
    return code


def test_check_code_is_that_of_its_definition_at_every_length(device):
    assert check_code_by_its_definition(b"123456789") == 0xEF6F
    assert check_code_by_its_definition(b"\x0b\x02\x00\x00\x05") == 0x29FE

    # The device folds whole words, four at a time, so every length up to a few blocks counts.
    # Meta messages of any length but 2 are dropped with a warning, and halt the device only if the
    # check code does not match.
    chance = random.Random(1)
    sizes = sorted(set(range(40)) | set(points(40, frame.MAX_DATA_SIZE, 48)) - {2})
    for size in sizes:
        header = bytes([ChannelId.META]) + size.to_bytes(2, "little")
        body = header + chance.randbytes(size)
        check = check_code_by_its_definition(body).to_bytes(2, "little")
        device.link.write(body.ljust(frame.FRAME_SIZE - 2, b"\xee") + check)
    device.run(1000)
    assert device.log.count("Ignoring a meta message of") == len(sizes)


def test_malformed_messages_are_dropped_with_a_warning(device):
    metas = [b"", b"\0", b"\0\0\0", b"\0\x0b", b"\0\xff", b"\x01\0", b"\xff\0"]
    messages = [(ChannelId.META, data) for data in metas] + [(12, b"?"), (255, bytes(1019))]
    for channel, data in messages:
        device.link.write(frame.encode(channel, data))
    device.run(2000)
    assert device.log.count("[W][Intercom") == len(messages)
    assert_serves_the_host(device)
