"""The light as its owner meets it: through a real controller, and at the host."""

import pytest

import memory
from controller import EVERYTHING, ControllerError
from matter_node import SAVE_DELAY_MS
from matter_peer import commissioner
from matter_peer.model import Status
from tools.host import identity
from tools.host.channels.input import Input
from tools.host.channels.matter import CommissioningStatus, FrameType, Report
from tools.host.channels.shell import Shell

linux_only = pytest.mark.parametrize("board", ["linux"])

ON_OFF = (1, "OnOff", "onOff")
STARTUP = (1, "OnOff", "startUpOnOff")
LABEL = (0, "BasicInformation", "nodeLabel")

# By endpoint and cluster: the revision, the attributes, and the commands accepted and generated.
DESCRIPTOR = (2, [0, 1, 2, 3], [], [])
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
    0xFFF8, 0xFFF9, 0xFFFB, 0xFFFC, 0xFFFD,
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
        [{"deviceType": 0x100, "revision": 1}], [3, 4, 6, 0x1D], [], [],
    ]
    assert values[0, 0x1D, 3] == [1]
    assert [values[0, 0x28, i] for i in range(11)] == [
        18, identity.VENDOR_NAME, identity.VENDOR_ID, identity.PRODUCT_NAME, identity.PRODUCT_ID,
        "", "XX", 1, "rev 1", 3, "3",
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


def test_life_of_a_light(node, new_controller):
    device, controller = node.device, new_controller()
    codes = node.host.commission()
    (found,) = controller.discover(longDiscriminator=node.identity.discriminator)
    assert (found["vendorId"], found["productId"]) == (identity.VENDOR_ID, identity.PRODUCT_ID)

    controller.commission(codes.manual, node.identity)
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
    device.run(SAVE_DELAY_MS)
    assert not lit()
    assert controller.read(1, "Identify", "identifyTime") == 0

    last_event = controller.query(events=[EVERYTHING])[-1].number
    node.restart()
    assert node.fabrics_at_start == 1
    controller.forget_sessions()
    controller.invoke(1, "OnOff", "toggle")
    assert node.host.next(FrameType.SWITCH_STATE) is True
    assert controller.query(events=[EVERYTHING])[0].number > last_event


@linux_only
def test_the_controller_does_check_the_attestation(node, new_controller):
    with pytest.raises(ControllerError, match="PaaNotTrusted"):
        new_controller().commission(node.host.commission().qr, identity.Identity())
    assert [value for _, value in node.host.reports()] == [
        CommissioningStatus.STARTED,
        CommissioningStatus.FAILED,
    ]


@linux_only
def test_settings_outlast_a_power_cut_but_not_a_factory_reset(node, controller, new_controller):
    regulations = {"newRegulatoryConfig": 0, "countryCode": "DE", "breadcrumb": 7}
    answer = controller.invoke(0, "GeneralCommissioning", "setRegulatoryConfig", regulations)
    assert answer["errorCode"] == 0
    controller.write(*LABEL, "Hall")
    controller.write(*STARTUP, None)
    controller.invoke(1, "OnOff", "on")
    node.device.run(SAVE_DELAY_MS)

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


@pytest.mark.parametrize("board", ["m4"])
def test_commissioning_leaves_room_and_time_for_the_rest(node, peer, authority):
    device, inputs = node.device, Input(node.device)
    silences = [0]

    def turn_the_knob(limit_ms):
        if inputs.events():
            silences.append(0)
        device.command("turn 4")
        silences[-1] += (step_ms := min(limit_ms, 10))
        return step_ms

    node.host.commission()
    device.pacer = turn_the_knob
    commissioner.commission(peer, authority, node.identity.passcode)
    device.pacer = None
    assert max(silences) <= 50, "the host link stalled"

    shell = Shell(device)
    shell.spawn()
    assert memory.unused_stacks(shell)["MatterSrv"] >= 1024
    assert memory.least_free_heap(shell) >= memory.HEAP_MARGIN
