"""Fixtures of the system tests. Each test runs on both boards; `-k linux` or `-k m4` picks one.

A halt that a test does not expect raises `Halted` with the crash report, and a sanitizer's report
raises `BoardError`. The device's log is shown with every failure.
"""

import itertools
import os
import pathlib
import typing

import pytest

from controller import Controller
from lab import Lab
from matter_node import Node
from matter_peer import Authority, Client, Peer, commissioner
from network import Network
from tools.host import Device
from tools.host.air import Air
from tools.host.channels.ble import Ble
from tools.host.channels.shell import Shell
from tools.host.phone import Phone

BUILD = pathlib.Path(__file__).resolve().parents[2] / "build"


def pytest_addoption(parser: pytest.Parser) -> None:
    parser.addoption("--cut-every", type=int, default=0, help="bytes of flash between power cuts")
    parser.addoption("--soak-rounds", type=int, default=3, help="how long the soak goes on")


# Used automatically, or pytest would lose the parameter where a module overrides a fixture.
@pytest.fixture(params=["linux", "m4"], autouse=True)
def board(request: pytest.FixtureRequest) -> str:
    """The name of the board under test."""
    return str(request.param)


@pytest.fixture
def program(board: str) -> pathlib.Path:
    """The program that simulates the board."""
    return BUILD / board / "qelo-sim"


@pytest.fixture
def cold_device(program: pathlib.Path, tmp_path: pathlib.Path) -> typing.Iterator[Device]:
    """A device with empty flash, just before reset. The host is silent until `boot` is called."""
    with Device(program, tmp_path / "state", seed=1) as device:
        yield device
        print(device.log)


@pytest.fixture
def device(cold_device: Device) -> Device:
    """A device that has booted and synchronised, with every channel announced to it."""
    cold_device.boot()
    return cold_device


@pytest.fixture
def shell(device: Device) -> Shell:
    """A shell session at its first prompt."""
    session = Shell(device)
    session.spawn()
    return session


@pytest.fixture
def ble(device: Device) -> Ble:
    """The BLE channel of a device that has its five services, and advertises."""
    channel = Ble(device)
    channel.start()
    return channel


@pytest.fixture
def phone(ble: Ble, device: Device) -> Phone:
    """Phone 1, connected to that device but not paired."""
    phone = Phone(device)
    assert phone.connect()
    return phone


@pytest.fixture
def air(cold_device: Device) -> Air:
    """The air around the device, at first without access points."""
    return Air(cold_device)


@pytest.fixture
def peer(air: Air) -> Peer:
    """A Matter commissioner on the air that does only what a test tells it."""
    return Peer(air)


@pytest.fixture
def authority() -> Authority:
    """The certificate authority of a Matter fabric."""
    return Authority()


@pytest.fixture
def admin(node: Node, peer: Peer, authority: Authority) -> Client:
    """A session of the peer, which has commissioned the node into the fabric of `authority`."""
    node.host.commission()
    client = commissioner.commission(peer, authority, node.identity.passcode)
    peer.run(100)
    node.host.reports()
    return client


@pytest.fixture
def network(cold_device: Device) -> typing.Iterator[Network]:
    """A network namespace of its own, whose one interface is attached to the device's air.

    Without one the tests that need it fail, unless the run leaves them out on purpose.
    """
    if os.geteuid() != 0 or not os.path.exists("/dev/net/tun"):
        reason = "a network namespace with a TAP device needs root and /dev/net/tun"
        if os.environ.get("QELO_NO_CONTROLLER") == "1":
            pytest.skip(reason)
        pytest.fail(
            f"{reason}: run the tests as root, or set QELO_NO_CONTROLLER=1 to leave out "
            "those with Linux or a Matter controller as the peer",
            pytrace=False,
        )
    with Network(cold_device) as namespace:
        yield namespace


@pytest.fixture
def node(device: Device) -> Node:
    """A provisioned device on Wi-Fi, whose Matter node runs and has no fabric yet."""
    return Node(device)


@pytest.fixture
def new_controller(
    node: Node, network: Network, tmp_path: pathlib.Path
) -> typing.Callable[[], Controller]:
    """A function that starts a Matter controller beside the node."""
    numbers = itertools.count(1)
    return lambda: Controller(network, tmp_path / f"controller-{next(numbers)}")


@pytest.fixture
def controller(node: Node, new_controller: typing.Callable[[], Controller]) -> Controller:
    """A controller that has commissioned the node. The host's reports of that are taken."""
    first = new_controller()
    first.commission(node.host.commission().qr, node.identity)
    node.host.reports()
    return first


@pytest.fixture
def lab(shell: Shell) -> Lab:
    """An operator who has taken the radio away from the Wi-Fi service."""
    operator = Lab(shell)
    operator.free_radio()
    return operator
