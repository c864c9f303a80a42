"""Channel 8: the host starts the Matter node, shares its light and follows its commissioning."""

import collections
import enum
import struct
import typing

from ..board import DEFAULT_TIMEOUT_MS
from ..frame import ChannelId
from . import Channel

if typing.TYPE_CHECKING:
    from ..device import Device

FRAME_SIZE = 538

_TYPE = struct.Struct("<H")
_INITIALIZATION = struct.Struct("<B20sH512s")
_PAIRING_CODES = struct.Struct("<256s27s")


class FrameType(enum.IntEnum):
    INITIALIZATION = 257
    BACKEND_READY = 258
    SWITCH_STATE = 259
    SWITCH_STARTUP_MODE = 260
    RESET = 261
    COMMISSION = 262
    PAIRING_CODES = 263
    COMMISSION_STATUS = 264
    FABRIC_COUNT_UPDATE = 265


class StartupMode(enum.IntEnum):
    OFF = 0
    ON = 1
    TOGGLE = 2
    PREVIOUS = 0xFF


class CommissioningStatus(enum.IntEnum):
    NEVER_STARTED = 0
    STARTED = 1
    COMPLETE = 2
    FAILED = 3


class PairingCodes(typing.NamedTuple):
    qr: str
    manual: str


class Report(typing.NamedTuple):
    """A frame from the device. The value is a bool, PairingCodes, a status, a count or None."""

    type: FrameType
    value: typing.Any = None


class Matter(Channel):
    """The node's channel. Reports come unasked, and are kept until they are taken."""

    ID = ChannelId.MATTER

    def __init__(self, device: "Device") -> None:
        super().__init__(device)
        self._reports: collections.deque[Report] = collections.deque()

    def start(
        self, declaration: bytes, hardware_version: int = 1, hardware_text: str = "rev 1"
    ) -> tuple[bool, int]:
        """Starts the node, which must be done within 5 s of each boot.

        Takes the reports of its start, and returns whether the light is on and the fabric count.
        """
        self._reports.clear()
        self.initialize(declaration, hardware_version, hardware_text)
        reports = self._take_through(FrameType.BACKEND_READY, DEFAULT_TIMEOUT_MS)
        latest = dict(reports)
        return latest[FrameType.SWITCH_STATE], latest[FrameType.FABRIC_COUNT_UPDATE]

    def initialize(
        self, declaration: bytes, hardware_version: int = 1, hardware_text: str = "rev 1"
    ) -> None:
        """Sends what `start` sends, without waiting."""
        text = hardware_text.encode()
        payload = _INITIALIZATION.pack(hardware_version, text, len(declaration), declaration)
        self.request(FrameType.INITIALIZATION, payload)

    def switch(self, on: bool) -> None:
        """Switches the light. The device reports it back if that changes anything."""
        self.request(FrameType.SWITCH_STATE, bytes([on]))

    def set_startup_mode(self, mode: StartupMode) -> None:
        self.request(FrameType.SWITCH_STARTUP_MODE, bytes([mode]))

    def reset(self) -> None:
        """Has the node leave every fabric and erase what it has stored."""
        self.request(FrameType.RESET)

    def commission(self) -> PairingCodes:
        """Opens the commissioning window for 15 minutes, and returns the PairingCodes."""
        self.request(FrameType.COMMISSION)
        codes = self.next(FrameType.PAIRING_CODES)
        assert isinstance(codes, PairingCodes)
        return codes

    def request(self, frame_type: FrameType, payload: bytes = b"") -> None:
        self.send((_TYPE.pack(frame_type) + payload).ljust(FRAME_SIZE, b"\0"))

    def next(self, frame_type: FrameType, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> typing.Any:
        """Takes the oldest report of one type, waiting for it if need be, and returns its value."""
        report = self._await(frame_type, timeout_ms)
        self._reports.remove(report)
        return report.value

    def reports(self) -> list[Report]:
        """Takes every report that has arrived, without waiting."""
        reports = list(self._collect())
        self._reports.clear()
        return reports

    def _take_through(self, frame_type: FrameType, timeout_ms: int) -> list[Report]:
        count = self._reports.index(self._await(frame_type, timeout_ms)) + 1
        return [self._reports.popleft() for _ in range(count)]

    def _await(self, frame_type: FrameType, timeout_ms: int) -> Report:
        def oldest() -> Report | None:
            return next((report for report in self._collect() if report.type == frame_type), None)

        return self.device.wait_for(oldest, timeout_ms, f"a {frame_type.name} frame")

    def _collect(self) -> collections.deque[Report]:
        self._reports.extend(map(_decode, self.receive_all()))
        return self._reports


def _decode(data: bytes) -> Report:
    if len(data) != FRAME_SIZE:
        raise ValueError(f"a Matter frame of {len(data)} bytes")
    frame_type, payload = FrameType(*_TYPE.unpack_from(data)), data[_TYPE.size :]
    if frame_type == FrameType.PAIRING_CODES:
        codes = (code.rstrip(b"\0").decode() for code in _PAIRING_CODES.unpack_from(payload))
        return Report(frame_type, PairingCodes(*codes))
    if any(payload[1:]):
        raise ValueError(f"stray bytes in a {frame_type.name} frame")
    converters: dict[FrameType, typing.Callable[[int], typing.Any]] = {
        FrameType.BACKEND_READY: lambda _: None,
        FrameType.SWITCH_STATE: {0: False, 1: True}.__getitem__,
        FrameType.COMMISSION_STATUS: CommissioningStatus,
        FrameType.FABRIC_COUNT_UPDATE: int,
    }
    return Report(frame_type, converters[frame_type](payload[0]))
