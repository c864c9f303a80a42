"""What the node has answered for outlasts a power cut that comes at once, with no time to spare.

Each write makes a key that the store did not hold: on first use, and again after a factory reset.
"""

import pytest

from matter_peer import commissioner
from matter_peer.model import LABEL, NO_LOCAL_CONFIG, ON, ON_OFF, STARTUP
from tools.host.channels.matter import FrameType, StartupMode


def write(path, value):
    def act(admin):
        admin.write(path, value)

    return act, path, value


def switch_on(admin):
    # The light keeps its state through a restart only while StartUpOnOff is null.
    admin.write(STARTUP, None)
    admin.invoke(ON)


def host_sets_startup_mode(host):
    host.set_startup_mode(StartupMode.ON)
    # The mode has no answer of its own. Requests are served in order, so the next one's stands in.
    host.commission()


def host_switches_on(host):
    host.set_startup_mode(StartupMode.PREVIOUS)
    host.switch(True)
    assert host.next(FrameType.SWITCH_STATE) is True


# What a commissioner does and then reads back, or what the host does to have the light on.
BY_CONTROLLER = {
    "NodeLabel": write(LABEL, "Hall"),
    "LocalConfigDisabled": write(NO_LOCAL_CONFIG, True),
    "StartUpOnOff": write(STARTUP, 1),
    "OnOff": (switch_on, ON_OFF, True),
}
BY_HOST = {"SwitchStartupMode": host_sets_startup_mode, "SwitchState": host_switches_on}

first_use_or_reset = pytest.mark.parametrize(
    "after_reset", [False, True], ids=["first use", "factory reset"]
)


def begin(node, after_reset):
    if after_reset:
        node.host.reset()
        node.device.wait_for_log("Performing factory reset")


@first_use_or_reset
@pytest.mark.parametrize("name", BY_CONTROLLER)
def test_a_controllers_write_outlasts_a_power_cut(node, peer, authority, name, after_reset):
    act, path, value = BY_CONTROLLER[name]
    begin(node, after_reset)
    node.host.commission()
    act(commissioner.commission(peer, authority, node.identity.passcode))

    node.restart()
    assert commissioner.connect(peer, authority).read(path) == value


@first_use_or_reset
@pytest.mark.parametrize("name", BY_HOST)
def test_the_hosts_request_outlasts_a_power_cut(node, name, after_reset):
    begin(node, after_reset)
    BY_HOST[name](node.host)

    node.restart()
    assert node.was_on
