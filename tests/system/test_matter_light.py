"""The light as its owner meets it: through a real controller, and at the host."""

import copy
import os
import re
import struct
import types

import pytest

import memory
import packets
from controller import EVERYTHING, ControllerError
from matter_peer import commissioner
from matter_peer.model import Status
from tools.host import identity
from tools.host.air import Air
from tools.host.channels.input import Input
from tools.host.channels.matter import CommissioningStatus, FrameType, Report
from tools.host.channels.shell import Shell

linux_only = pytest.mark.parametrize("board", ["linux"])

ON_OFF = (1, "OnOff", "onOff")
STARTUP = (1, "OnOff", "startUpOnOff")
LABEL = (0, "BasicInformation", "nodeLabel")

# By endpoint and cluster: the revision, the attributes, and the commands accepted and generated.
DESCRIPTOR: tuple[int, list[int], list[int], list[int]] = (2, [0, 1, 2, 3], [], [])
MODEL = {
    (0, 0x1D): DESCRIPTOR,
    (0, 0x1F): (2, [0, 2, 3, 4], [], []),
    (0, 0x28): (4, [*range(0x11), 0x12, 0x13, 0x15, 0x16], [], []),
    (0, 0x30): (2, [0, 1, 2, 3, 4], [0, 2, 4], [1, 3, 5]),
    (0, 0x33): (2, [0, 1, 2, 8], [0, 1], [2]),
    (0, 0x3C): (1, [0, 1, 2], [0, 2], []),
    (0, 0x3E): (1, [0, 1, 2, 3, 4, 5], [0, 2, 4, 6, 7, 9, 10, 11], [1, 3, 5, 8]),
    (0, 0x3F): (2, [0, 1, 2, 3], [0, 1, 3, 4], [2, 5]),
    (1, 0x03): (5, [0, 1], [0, 0x40], []),
    (1, 0x04): (4, [0], [0, 1, 2, 3, 4, 5], [0, 1, 2, 3]),
    (1, 0x06): (6, [0, 0x4000, 0x4001, 0x4002, 0x4003], [0, 1, 2, 0x40, 0x41, 0x42], []),
    (1, 0x1D): DESCRIPTOR,
}
GENERATED, ACCEPTED, ATTRIBUTES, FEATURES, REVISION = GLOBALS = (
    0xFFF8,
    0xFFF9,
    0xFFFB,
    0xFFFC,
    0xFFFD,
)


def check_everything(controller, node):
    reports = controller.query([EVERYTHING], [EVERYTHING])
    assert [report for report in reports if report.status != Status.SUCCESS] == []
    values = {report.path: report.value for report in reports if report.kind == "attribute"}

    assert {path[:2] for path in values} == set(MODEL)
    for cluster, (revision, attributes, accepted, generated) in MODEL.items():
        served = {path[2]: value for path, value in values.items() if path[:2] == cluster}
        assert sorted(served) == sorted(served[ATTRIBUTES]) == [*attributes, *GLOBALS]
        assert served[REVISION] == revision
        assert (served[ACCEPTED], served[GENERATED]) == (accepted, generated)

    assert [values[1, 0x1D, i] for i in range(4)] == [
        [{"deviceType": 0x100, "revision": 1}],
        [3, 4, 6, 0x1D],
        [],
        [],
    ]
    assert values[0, 0x1D, 3] == [1]
    assert [values[0, 0x28, i] for i in range(11)] == [
        18,
        identity.VENDOR_NAME,
        identity.VENDOR_ID,
        identity.PRODUCT_NAME,
        identity.PRODUCT_ID,
        "",
        "XX",
        1,
        "rev 1",
        3,
        "3",
    ]
    assert values[0, 0x28, 0x0F] == node.identity.serial_number
    assert values[0, 0x28, 0x15] == 0x01040100
    assert values[1, 3, 1] == 2
    (interface,) = values[0, 0x33, 0]
    assert interface["hardwareAddress"] == node.wifi.init()
    assert interface["iPv6Addresses"][0].startswith(b"\xfe\x80")

    events = {report.path: report.value for report in reports if report.kind == "event"}
    assert events[0, 0x28, 0] == {"softwareVersion": 3}
    assert events[0, 0x33, 3] == {"bootReason": 0}
    assert events[0, 0x1F, 0]["latestValue"]["subjects"] == [controller.node_id]


class Knob:
    """Turns the knob at each step of the device's time, and keeps the longest wait for its news."""

    def __init__(self, device):
        self._device, self._inputs = device, Input(device)
        self._silences = [0]

    @property
    def longest_silence_ms(self):
        return max(self._silences)

    def __enter__(self):
        self._pace, self._device.pacer = self._device.pacer, self._step
        return self

    def __exit__(self, *_):
        self._device.pacer = self._pace

    def _step(self, limit_ms):
        if self._inputs.events():
            self._silences.append(0)
        self._device.command("turn 4")
        limit_ms = min(limit_ms, 10)
        step_ms = self._pace(limit_ms) if self._pace else limit_ms
        self._silences[-1] += step_ms
        return step_ms


def test_life_of_a_light(node, new_controller):
    device, controller = node.device, new_controller()
    codes = node.host.commission()
    (found,) = controller.discover(longDiscriminator=node.identity.discriminator)
    assert (found["vendorId"], found["productId"]) == (identity.VENDOR_ID, identity.PRODUCT_ID)

    with Knob(device) as knob:
        controller.commission(codes.manual, node.identity)
    assert knob.longest_silence_ms <= 50, "the host link stalled"
    assert node.host.reports() == [
        Report(FrameType.COMMISSION_STATUS, CommissioningStatus.STARTED),
        Report(FrameType.COMMISSION_STATUS, CommissioningStatus.COMPLETE),
        Report(FrameType.FABRIC_COUNT_UPDATE, 1),
    ]
    check_everything(controller, node)

    controller.invoke(1, "OnOff", "on")
    assert node.host.next(FrameType.SWITCH_STATE) is True

    subscription = controller.subscribe([ON_OFF])
    assert [report.value for report in controller.next_update(subscription)] == [True]
    node.host.switch(False)
    assert [report.value for report in controller.next_update(subscription)] == [False]
    assert node.host.next(FrameType.SWITCH_STATE) is False

    def lit():
        return any(device.led() or ())

    assert not lit()
    controller.invoke(1, "Identify", "identify", {"identifyTime": 2})
    device.wait_for(lit, 1500)
    red, green, blue = device.led()
    assert red > green > blue == 0
    device.run(2100)
    assert not lit()
    assert controller.read(1, "Identify", "identifyTime") == 0

    last_event = controller.query(events=[EVERYTHING])[-1].number
    memory.check_matter_room(device)
    node.restart()
    assert node.fabrics_at_start == 1
    controller.forget_sessions()
    controller.invoke(1, "OnOff", "toggle")
    assert node.host.next(FrameType.SWITCH_STATE) is True
    assert controller.query(events=[EVERYTHING])[0].number > last_event


@linux_only
def test_the_controller_does_check_the_attestation(node, new_controller):
    """Each fault alone is enough for the controller to refuse, and the node serves on after it."""
    mine, stranger, device_key = node.identity, identity.Identity(), (identity.ATTESTATION, 0)

    def provision(key):
        shell = Shell(node.device)
        shell.spawn()
        assert "RET: 0" in shell.run("crypto wipe 0")
        holder = copy.copy(mine)
        holder.records = {**mine.records, device_key: key}
        holder.provision(shell)
        node.restart()

    def refuses(finding, root=mine.root, signer=mine.declaration_signer):
        trusted = types.SimpleNamespace(root=root, declaration_signer=signer)
        with pytest.raises(ControllerError, match=f'"type":"{finding}"'):
            new_controller().commission(node.host.commission().qr, trusted)
        assert [value for _, value in node.host.reports()] == [
            CommissioningStatus.STARTED,
            CommissioningStatus.FAILED,
        ]

    # The key that signs is not the one that the device's certificate names.
    provision(stranger.records[device_key])
    refuses("AttestationSignatureInvalid")
    provision(mine.records[device_key])
    refuses("PaaNotTrusted", root=stranger.root)
    refuses("CertificationDeclarationSignatureInvalid", signer=stranger.declaration_signer)

    controller = new_controller()
    controller.commission(node.host.commission().qr, mine)
    assert controller.read(*ON_OFF) is False


@linux_only
def test_settings_outlast_a_power_cut_but_not_a_factory_reset(node, controller, new_controller):
    regulations = {"newRegulatoryConfig": 0, "countryCode": "DE", "breadcrumb": 7}
    answer = controller.invoke(0, "GeneralCommissioning", "setRegulatoryConfig", regulations)
    assert answer["errorCode"] == 0
    controller.write(*LABEL, "Hall")
    controller.write(*STARTUP, None)
    controller.invoke(1, "OnOff", "on")

    def settings(reader):
        paths = (LABEL, (0, "BasicInformation", "location"), STARTUP, ON_OFF)
        return [reader.read(*path) for path in paths]

    node.restart()
    controller.forget_sessions()
    assert settings(controller) == ["Hall", "DE", None, True]

    node.host.reset()
    assert node.host.next(FrameType.FABRIC_COUNT_UPDATE) == 0
    node.device.run(3000)
    node.restart()
    assert node.fabrics_at_start == 0

    new_owner = new_controller()
    new_owner.commission(node.host.commission().qr, node.identity)
    assert settings(new_owner) == ["", "XX", 0, False]


@linux_only
def test_the_light_starts_as_its_owner_has_asked(node, controller):
    for mode, before, after in [
        (1, False, True),
        (2, True, False),
        (2, False, True),
        (0, True, False),
        (None, True, True),
        (None, False, False),
    ]:
        controller.write(*STARTUP, mode)
        controller.invoke(1, "OnOff", "on" if before else "off")
        node.restart()
        assert node.was_on is after, mode
        controller.forget_sessions()
        assert [controller.read(*path) for path in (STARTUP, ON_OFF)] == [mode, after]


@pytest.mark.parametrize("board", ["m4"])
def test_commissioning_leaves_room_and_time_for_the_rest(node, peer, authority):
    node.host.commission()
    with Knob(node.device) as knob:
        commissioner.commission(peer, authority, node.identity.passcode)
    assert knob.longest_silence_ms <= 50, "the host link stalled"
    memory.check_matter_room(node.device)


def test_forged_packets_of_a_live_session_leave_the_controller_served(
    node, network, controller, monkeypatch
):
    """Anyone who sees a session's number can send rubbish under it, and make it fail to decrypt."""
    heard, read_all = [], network.tap.read_all

    def overheard():
        frames = read_all()
        port = struct.pack("!H", 5540)
        heard.extend(f[62:] for f in frames if f[20] == packets.UDP and f[56:58] == port)
        return frames

    monkeypatch.setattr(network.tap, "read_all", overheard)
    subscription = controller.subscribe([ON_OFF])
    controller.next_update(subscription)
    (session,) = {message[1:3] for message in heard if message[1:3] != bytes(2)}

    forged = [packets.udp(5540, 5540, b"\0" + session + b"\0" + os.urandom(60)) for _ in range(400)]
    pacer, log_size = node.device.pacer, len(node.device.log)

    # One forged packet for each 2 ms of the device's time.
    def flooding(limit_ms):
        step_ms = pacer(min(limit_ms, 2))
        if forged:
            Air(node.device).send(forged.pop())
        return step_ms

    node.device.pacer = flooding
    node.host.switch(True)
    assert [report.value for report in controller.next_update(subscription)] == [True]
    assert node.host.next(FrameType.SWITCH_STATE) is True
    controller.invoke(1, "OnOff", "off")
    assert node.host.next(FrameType.SWITCH_STATE) is False
    assert controller.read(*ON_OFF) is False
    node.device.wait_for(lambda: not forged, 3000, "the end of the flood")
    node.device.pacer = pacer

    assert [report.value for report in controller.next_update(subscription)] == [False]
    node.device.run(1000)
    lines = node.device.log[log_size:].splitlines()
    assert len(lines) < 20
    counts = re.findall(r"Dropped session packets that failed to decrypt: (\d+)", "\n".join(lines))
    assert sum(map(int, counts)) == 400
