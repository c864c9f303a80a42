"""Channel 5: the host sets up the Bluetooth LE peripheral, and trades values with its phone."""

import enum
import struct
from typing import NamedTuple

from ..board import DEFAULT_TIMEOUT_MS
from ..frame import ChannelId
from . import Channel

HEADER = struct.Struct("<BBBxHBxI")
_STATUS = struct.Struct("<BB18s")


class Source(enum.IntEnum):
    SYSTEM = 1
    SERVICE = 2


class Type(enum.IntEnum):
    REQUEST = 1
    RESPONSE = 2


class Command(enum.IntEnum):
    INIT = 1
    ENABLE = 2
    DISABLE = 3
    GET_STATUS = 4
    SET_STATUS = 5
    FORGET_PAIRING = 6
    SET_DEVICE_NAME = 7


class ServiceCommand(enum.IntEnum):
    INIT = 1
    RUN = 2
    UPDATE = 3


class Service(enum.IntEnum):
    DEVICE_INFO = 0
    BATTERY = 1
    NORDIC_UART = 2
    HM10_UART = 3
    DEVICE_EVENTS = 4


class State(enum.IntEnum):
    RESET = 0
    READY = 2
    ADVERTISING = 3
    CONNECTED = 4


class Pairing(enum.IntEnum):
    UNKNOWN = 0
    NOT_PAIRED = 1
    PAIRED = 2


class Characteristic(NamedTuple):
    service: Service
    index: int  # type: ignore[assignment]  # the field hides tuple.index, which nobody needs
    uuid: str


SERIAL_NUMBER = Characteristic(Service.DEVICE_INFO, 0, "2A25")
HARDWARE_REVISION = Characteristic(Service.DEVICE_INFO, 1, "2A27")
SOFTWARE_REVISION = Characteristic(Service.DEVICE_INFO, 2, "2A26")
BATTERY_LEVEL = Characteristic(Service.BATTERY, 0, "2A19")
BATTERY_STATUS = Characteristic(Service.BATTERY, 1, "2BED")
UART_RX = Characteristic(Service.NORDIC_UART, 0, "6E400002-B5A3-F393-E0A9-E50E24DCCA9E")
UART_TX = Characteristic(Service.NORDIC_UART, 1, "6E400003-B5A3-F393-E0A9-E50E24DCCA9E")
UART_COUNT = Characteristic(Service.NORDIC_UART, 2, "6E400004-B5A3-F393-E0A9-E50E24DCCA9E")
HM10_RX = Characteristic(Service.HM10_UART, 0, "0000FFE2-0000-1000-8000-00805F9B34FB")
HM10_TX = Characteristic(Service.HM10_UART, 1, "0000FFE1-0000-1000-8000-00805F9B34FB")
EVENT_FLAGS = Characteristic(Service.DEVICE_EVENTS, 0, "AF569D01-716A-452D-BE64-66E465766C29")

# What `Ble.start` supplies.
FIRST_VALUES = {
    SERIAL_NUMBER: b"QELO-0000-0000-0000-0000-0001",
    HARDWARE_REVISION: b"k71",
    SOFTWARE_REVISION: b"1.0.0",
    BATTERY_LEVEL: bytes([87]),
    BATTERY_STATUS: bytes([1, 2, 3]),
    UART_TX: b"uart",
    UART_COUNT: bytes(4),
    HM10_RX: b"rx",
    HM10_TX: b"tx",
    EVENT_FLAGS: bytes([4, 3, 2, 1]),
}


class Reply(NamedTuple):
    result: int
    data: bytes = b""


class Status(NamedTuple):
    state: State
    pairing: Pairing
    address: str = ""


def encode(
    source: int,
    frame_type: int,
    command: int,
    data: bytes = b"",
    service: int = 0,
    result: int = 1,
    data_size: int | None = None,
) -> bytes:
    size = len(data) if data_size is None else data_size
    return HEADER.pack(source, frame_type, command, service, result, size) + data


def pack(*entries: tuple[int, bytes]) -> bytes:
    """A pack of values, from pairs of a characteristic's index and its value."""
    return bytes([len(entries)]) + b"".join(bytes([i, len(value)]) + value for i, value in entries)


def _status(data: bytes) -> Status:
    state, pairing, address = _STATUS.unpack(data)
    return Status(State(state), Pairing(pairing), address.rstrip(b"\0").decode())


class Ble(Channel):
    """Replies, status reports and the phone's values may come in any order: each waits its turn."""

    ID = ChannelId.BLE

    def start(self) -> None:
        """Initialises the system and the five services, and enables advertising."""
        replies = [self.command(Command.INIT)]
        replies += [self.init_service(service) for service in Service]
        replies.append(self.command(Command.ENABLE))
        if not all(reply.result for reply in replies):
            raise ValueError(f"the start has failed: {replies}")

    def command(self, command: Command, data: bytes = b"") -> Reply:
        self.send(encode(Source.SYSTEM, Type.REQUEST, command, data))
        return self.reply(Source.SYSTEM, command)

    def status(self) -> Status:
        return _status(self.command(Command.GET_STATUS).data)

    def report(self, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> Status:
        """The next status report, waiting for it if need be."""
        _, data = self._wait(Source.SYSTEM, Type.REQUEST, Command.SET_STATUS, 0, timeout_ms)
        return _status(data)

    def init_service(self, service: Service) -> Reply:
        values = [(c.index, value) for c, value in FIRST_VALUES.items() if c.service == service]
        return self.request(service, ServiceCommand.INIT, pack(*values))

    def request(self, service: Service, command: ServiceCommand, data: bytes) -> Reply:
        self.send(encode(Source.SERVICE, Type.REQUEST, command, data, service))
        return self.reply(Source.SERVICE, command, service)

    def update(self, characteristic: Characteristic, value: bytes) -> Reply:
        self.begin_update(characteristic, value)
        return self.update_reply(characteristic)

    def begin_update(self, characteristic: Characteristic, value: bytes) -> None:
        service, index, _ = characteristic
        data = pack((index, value))
        self.send(encode(Source.SERVICE, Type.REQUEST, ServiceCommand.UPDATE, data, service))

    def update_reply(
        self, characteristic: Characteristic, timeout_ms: int = DEFAULT_TIMEOUT_MS
    ) -> Reply:
        return self.reply(Source.SERVICE, ServiceCommand.UPDATE, characteristic.service, timeout_ms)

    def reply(
        self,
        source: Source,
        command: int,
        service: int = 0,
        timeout_ms: int = DEFAULT_TIMEOUT_MS,
    ) -> Reply:
        return self._wait(source, Type.RESPONSE, command, service, timeout_ms)

    def written(self, characteristic: Characteristic) -> bytes:
        """The next value that the phone has written, which must be for that characteristic."""
        service, index, _ = characteristic
        result, data = self._wait(Source.SERVICE, Type.REQUEST, ServiceCommand.UPDATE, service)
        if not result or data != pack((index, data[3:])):
            raise ValueError(f"unexpected pack: {data.hex()}")
        return data[3:]

    def confirm(self, characteristic: Characteristic) -> None:
        """Lets the phone's write be answered."""
        service, index, _ = characteristic
        data = bytes([1, index])
        self.send(encode(Source.SERVICE, Type.RESPONSE, ServiceCommand.UPDATE, data, service))

    def _wait(
        self,
        source: Source,
        frame_type: Type,
        command: int,
        service: int,
        timeout_ms: int = DEFAULT_TIMEOUT_MS,
    ) -> Reply:
        """Takes the first message of that kind, and leaves the others where they are."""
        messages = self.device.link.received[self.ID]
        kind = (source, frame_type, command, service)
        message: bytes = self.device.wait_for(
            lambda: next((m for m in messages if HEADER.unpack_from(m)[:4] == kind), None),
            timeout_ms,
            f"the BLE message {kind}",
        )
        messages.remove(message)
        *_, result, size = HEADER.unpack_from(message)
        if len(message) != HEADER.size + size:
            raise ValueError(f"wrong size: {message.hex()}")
        return Reply(result, message[HEADER.size :])
