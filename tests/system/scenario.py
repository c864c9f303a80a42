"""Everything at once: the load under which the tests and the benchmark look at the whole system.

Each kind of traffic is a generator that checks what comes back, and yields while it waits. They
take turns between the steps of device time, so they go on behind whatever else the caller does.
"""

import collections
import contextlib
import itertools
import random
import typing
from collections.abc import Callable, Generator, Iterator

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec

from key_store import PRIVATE, WRAP, KeyStore
from matter_node import Node
from matter_peer import Authority, Client, Peer, commissioner
from matter_peer.model import ON_OFF, TOGGLE
from tools.host import Device
from tools.host.air import Air
from tools.host.channels import ble, tls_crypto
from tools.host.channels.input import Action, Button, ButtonEvent, EncoderEvent, Input
from tools.host.channels.matter import FrameType
from tools.host.channels.shell import CTRL_C, Shell
from tools.host.channels.status_lights import Preset, StatusLights
from tools.host.channels.wifi import WifiData
from tools.host.frame import MAX_DATA_SIZE, ChannelId
from tools.host.phone import Phone

_STEP_MS = 5
# Enough frames on their way to keep the wire busy for two steps.
_WINDOW = 12
# Marks the bridge's frames, since the device sends some of its own.
_EXPERIMENTAL_TYPE = b"\x88\xb5"
_TLS_KEY_ID = 0x10

_T = typing.TypeVar("_T")
# A kind of traffic: it yields None while it waits, or the number of pieces that have arrived.
_Source = Generator[int | None, None, None]


def full_frame(chance: random.Random) -> bytes:
    """An Ethernet frame for the bridge that fills a frame of the link."""
    return chance.randbytes(12) + _EXPERIMENTAL_TYPE + chance.randbytes(MAX_DATA_SIZE - 14)


def is_full_frame(frame: bytes) -> bool:
    return frame[12:14] == _EXPERIMENTAL_TYPE


def _until(condition: Callable[[], _T]) -> Generator[None, None, _T]:
    while not (result := condition()):
        yield
    return result


class Scenario:
    """Takes a device that has just booted, and has every service in use.

    Attributes:
        admin: The controller's session, once `commission` has been called.
        done: By kind of traffic, how many pieces have come through intact.
    """

    def __init__(self, device: Device) -> None:
        self.device = device
        self.shell, self.air, self.phone = Shell(device), Air(device), Phone(device)
        self.ble = ble.Ble(device)
        self.peer, self.authority = Peer(self.air), Authority()
        self.admin: Client | None = None
        self.done: collections.Counter[str] = collections.Counter()
        self._chance = random.Random(1)
        self._is_loaded = False
        self._bridged: list[bytes] = []
        device.listen("air", self._sort_frame)

        self._tls_key = ec.generate_private_key(ec.SECP256R1())
        scalar = self._tls_key.private_numbers().private_value.to_bytes(32, "big")
        self.shell.spawn()
        KeyStore(self.shell).write(PRIVATE, _TLS_KEY_ID, scalar, WRAP)
        self.shell.disconnect()

        self.node = Node(device)
        self.ble.start()
        self._connect_phone(self.phone.pair)
        self.shell.spawn()
        StatusLights(device).run_preset(Preset.RAINBOW_GRADIENT)

    def commission(self) -> None:
        self.node.host.commission()
        self.admin = commissioner.commission(self.peer, self.authority, self.node.identity.passcode)

    def switch(self) -> None:
        """Has the controller switch the light, and the host switch it back."""
        assert self.admin, "the node is commissioned first"
        host, was_on = self.node.host, self.admin.read(ON_OFF)
        self.admin.invoke(TOGGLE)
        assert host.next(FrameType.SWITCH_STATE) != was_on
        host.switch(was_on)
        assert host.next(FrameType.SWITCH_STATE) == was_on
        assert self.admin.read(ON_OFF) == was_on

    def resynchronise(self) -> None:
        """The host sends nothing new meanwhile, but all that is under way must still arrive."""
        pacer, self.device.pacer = self.device.pacer, None
        self.device.link.handshake()
        self.device.pacer = pacer

    def play(self, ms: int) -> None:
        """Switches and resynchronises by turns, under load, for at least that long."""
        end = self.device.now + ms
        with self.load():
            while self.device.now < end:
                for _ in range(3):
                    self.switch()
                    self.device.run(self._chance.randrange(200))
                self.resynchronise()

    def reconnect(self) -> None:
        """Ends every connection and session, and makes it anew."""
        self.shell.disconnect()
        self.node.wifi.disconnect()
        assert self.phone.disconnect()
        assert self.ble.report().state == ble.State.ADVERTISING
        for command in (ble.Command.DISABLE, ble.Command.ENABLE):
            assert self.ble.command(command).result

        self._connect_phone(self.phone.encrypt)
        self.node.wifi = self.air.join()
        self.admin = commissioner.connect(self.peer, self.authority)
        self.shell.spawn()

    @contextlib.contextmanager
    def load(self) -> Iterator[None]:
        """Keeps up all the traffic within the block, and then waits for the last of it."""
        bridge = WifiData(self.device)
        sources = {
            "to host": self._frames(self.air.send, bridge.receive_all),
            "from host": self._frames(bridge.send, self._take_bridged),
            "phone": self._phone_echoes(),
            "signatures": self._signatures(),
            "controls": self._controls(),
            "top": self._top(),
        }
        before = self.done.copy()

        def take_turns(ms: int) -> int:
            for name, source in list(sources.items()):
                try:
                    self.done[name] += next(source) or 0
                except StopIteration:
                    assert self.done[name] > before[name], f"nothing came through: {name}"
                    del sources[name]
            return min(ms, _STEP_MS)

        self._is_loaded, self.device.pacer = True, take_turns
        try:
            yield
            self._is_loaded = False
            self.device.wait_for(lambda: not sources, what=sources.keys())
        finally:
            self.device.pacer = None

    # The sources of traffic. Each yields the number of pieces that it has just seen arrive, if any.

    def _frames(
        self, send: Callable[[bytes], None], receive_all: Callable[[], list[bytes]]
    ) -> _Source:
        under_way: collections.deque[bytes] = collections.deque()
        while self._is_loaded or under_way:
            while self._is_loaded and len(under_way) < _WINDOW:
                under_way.append(full_frame(self._chance))
                send(under_way[-1])
            arrived = receive_all()
            for frame in arrived:
                assert frame == under_way.popleft(), "the bridge has lost or changed a frame"
            yield len(arrived)

    def _phone_echoes(self) -> _Source:
        def mail() -> typing.Any:
            return self.device.link.received[ChannelId.BLE]

        uarts = itertools.cycle([(ble.UART_RX, ble.UART_TX, 237), (ble.HM10_RX, ble.HM10_TX, 100)])
        while self._is_loaded:
            rx, tx, size = next(uarts)
            data = self._chance.randbytes(size)
            self.phone.begin("write", rx.uuid, data.hex())
            yield from _until(mail)
            assert self.ble.written(rx) == data
            self.ble.confirm(rx)
            self.ble.begin_update(tx, data)
            yield from _until(mail)
            assert self.ble.update_reply(tx).result
            assert (yield from _until(lambda: self.phone.outcomes("write"))) == [True]
            assert (yield from _until(lambda: self.phone.values(tx.uuid))) == [data]
            yield 1

    def _signatures(self) -> _Source:
        tls = tls_crypto.TlsCrypto(self.device)
        while self._is_loaded:
            data = self._chance.randbytes(tls_crypto.MAX_DATA_SIZE)
            tls.send(tls_crypto.encode(tls_crypto.MessageType.SIGN_REQUEST, 0, data))
            (answer,) = yield from _until(tls.receive_all)
            signature = answer[tls_crypto.HEADER.size :]
            self._tls_key.public_key().verify(signature, data, ec.ECDSA(hashes.SHA256()))
            yield 1

    def _controls(self) -> _Source:
        events = Input(self.device).events
        while self._is_loaded:
            for action in Action:
                self.device.set_pin("gpio_sw_ok", low=action == Action.PRESS)
                assert (yield from _until(events)) == [ButtonEvent(Button.OK, action)]
                self.device.command("turn 1")
                assert (yield from _until(events)) == [EncoderEvent(1)]
            yield 1

    def _top(self) -> _Source:
        self.shell.type("top 250\r")
        output = b""
        while self._is_loaded or b"%CPU" not in output:
            output += self.shell.read()
            yield None
        self.shell.type(CTRL_C)
        while not output.endswith(b">: "):
            output += self.shell.read()
            yield None
        yield output.count(b"%CPU")

    def _connect_phone(self, secure: Callable[[], bool]) -> None:
        self.device.run(100)
        assert self.phone.connect() and secure() and self.phone.do("mtu", 240)
        assert self.ble.report().state == ble.State.CONNECTED
        assert self.phone.subscribe(ble.UART_TX.uuid) and self.phone.subscribe(ble.HM10_TX.uuid)

    def _sort_frame(self, text: str) -> None:
        if is_full_frame(frame := bytes.fromhex(text)):
            self._bridged.append(frame)
        else:
            self.device.events["air"].append(text)

    def _take_bridged(self) -> list[bytes]:
        frames, self._bridged = self._bridged, []
        return frames
