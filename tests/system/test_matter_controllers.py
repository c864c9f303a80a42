"""Real controllers that share the node, address it as a group, or reach it over a bad network."""

import os
import random

import pytest

from tools.host.channels.matter import CommissioningStatus, FrameType

pytestmark = pytest.mark.parametrize("board", ["linux"])

ON_OFF = (1, "OnOff", "onOff")
CREDENTIALS = (0, "OperationalCredentials")


@pytest.mark.parametrize(
    "opted_out, outcome", [(False, pytest.fail.Exception), (True, pytest.skip.Exception)]
)
def test_without_namespaces_a_run_fails_unless_it_opts_out(
    request, monkeypatch, opted_out, outcome
):
    monkeypatch.setattr(os, "geteuid", lambda: 1000)
    if opted_out:
        monkeypatch.setenv("QELO_NO_CONTROLLER", "1")
    else:
        monkeypatch.delenv("QELO_NO_CONTROLLER", raising=False)
    # Caught whatever it is, or a skip in place of a failure would end this test in a skip too.
    with pytest.raises(BaseException) as caught:
        request.getfixturevalue("network")
    assert type(caught.value) is outcome
    assert ("QELO_NO_CONTROLLER=1" in str(caught.value)) is not opted_out


def test_a_second_controller_is_let_in_and_removes_the_first(node, controller, new_controller):
    second = new_controller()
    node.host.reports()
    second.commission(controller.open_window(), node.identity)
    assert node.host.next(FrameType.FABRIC_COUNT_UPDATE) == 2

    controller.invoke(1, "OnOff", "on")
    assert second.read(*ON_OFF) is True
    fabrics = second.read(*CREDENTIALS, "fabrics", fabric_filtered=False)
    assert [f["fabricIndex"] for f in fabrics] == [controller.fabric_index, second.fabric_index]

    second.invoke(*CREDENTIALS, "removeFabric", {"fabricIndex": controller.fabric_index})
    assert node.host.next(FrameType.FABRIC_COUNT_UPDATE) == 1
    node.restart()
    second.forget_sessions()
    assert second.read(*CREDENTIALS, "commissionedFabrics") == 1


def test_a_command_to_a_group_switches_the_light(node, controller):
    group = 0x0102
    key_set = {"groupKeySetId": 1, "groupKeySecurityPolicy": 0}
    key_set |= {"epochKey0": os.urandom(16), "epochStartTime0": 10**15}
    key_set |= {f"{field}{n}": None for field in ("epochKey", "epochStartTime") for n in (1, 2)}
    controller.invoke(0, "GroupKeyManagement", "keySetWrite", {"groupKeySet": key_set})
    mapping = {"groupId": group, "groupKeySetId": 1}
    controller.write(0, "GroupKeyManagement", "groupKeyMap", [mapping])
    controller.invoke(1, "Groups", "addGroup", {"groupId": group, "groupName": ""})
    rules = controller.read(0, "AccessControl", "acl")
    rules.append({"privilege": 3, "authMode": 3, "subjects": [group], "targets": None})
    controller.write(0, "AccessControl", "acl", rules)

    controller.learn_group_key(group, key_set)
    controller.invoke(None, "OnOff", "on", group=group)
    assert node.host.next(FrameType.SWITCH_STATE) is True


def test_commissioning_with_a_fifth_of_the_packets_lost(node, network, new_controller, monkeypatch):
    chance, lost = random.Random(1), []

    def survives(frame):
        if chance.random() < 0.2:
            lost.append(frame)
            return False
        return True

    read_all, write = network.tap.read_all, network.tap.write
    monkeypatch.setattr(network.tap, "read_all", lambda: list(filter(survives, read_all())))
    monkeypatch.setattr(network.tap, "write", lambda frame: survives(frame) and write(frame))

    controller = new_controller()
    controller.commission(node.host.commission().manual, node.identity)
    assert CommissioningStatus.COMPLETE in [
        report.value for report in node.host.reports() if report.type == FrameType.COMMISSION_STATUS
    ]

    # A repeated command must not be obeyed twice.
    for _ in range(6):
        controller.invoke(1, "OnOff", "toggle")
    switched = [r.value for r in node.host.reports() if r.type == FrameType.SWITCH_STATE]
    assert switched == [True, False] * 3
    assert len(lost) > 10
