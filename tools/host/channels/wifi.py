"""Channels 1 and 2: the host runs the Wi-Fi station, and exchanges Ethernet frames through it."""

import collections
import enum
import struct
import typing

from ..frame import ChannelId
from . import Channel

if typing.TYPE_CHECKING:
    from ..device import Device

_T = typing.TypeVar("_T")

RESPONSE_SIZE = 1016

# Three joins that fail, or one that succeeds and then waits for its address, take less than this.
_REQUEST_TIMEOUT_MS = 10000

_REQUEST = struct.Struct("<B34s64sB")
_HEADER = struct.Struct("<BB2x")
_NETWORK = struct.Struct("<34sBB")
_NETWORK_COUNT_OFFSET = 1008
_REPORT = struct.Struct("<B6sxiH")


class Request(enum.IntEnum):
    INIT = 0
    SCAN = 1
    CONNECT = 2
    DISCONNECT = 3
    BACKEND_INFO = 4


class Status(enum.IntEnum):
    OK = 0
    ERROR = 1
    SCAN_NOT_POSSIBLE = 5
    ACCESS_POINT_NOT_FOUND = 6
    AUTHENTICATION_FAILED = 7


class Security(enum.IntEnum):
    OPEN = 0
    WPA = 1
    WPA2 = 2
    WEP = 3
    WPA_WPA2_MIXED = 4
    WPA3 = 5
    WPA3_TRANSITION = 6
    UNSUPPORTED = 7


class State(enum.IntEnum):
    DISCONNECTED = 0
    CONNECTED = 1
    RECONNECTING = 2


class Response(typing.NamedTuple):
    type: Request
    status: Status
    body: bytes


class Network(typing.NamedTuple):
    ssid: str
    security: Security
    rssi_dbm: int


class Report(typing.NamedTuple):
    """A link report. It names the access point only while connected."""

    status: Status
    state: State
    bssid: bytes = bytes(6)
    rssi_dbm: int = 0
    channel: int = 0


class WifiError(Exception):
    """The device answered a request with a status other than OK."""

    def __init__(self, status: Status) -> None:
        super().__init__(status.name)
        self.status = status


class Wifi(Channel):
    """The control channel. Link reports come unasked, and are kept until they are taken."""

    ID = ChannelId.WIFI_CONTROL

    def __init__(self, device: "Device") -> None:
        super().__init__(device)
        self._responses: collections.deque[Response] = collections.deque()
        self._reports: collections.deque[Report] = collections.deque()

    def init(self) -> bytes:
        """The station's MAC address."""
        return self._call(Request.INIT)[:6]

    def scan(self) -> list[Network]:
        """The networks within reach."""
        body = self._call(Request.SCAN)
        entries = _NETWORK.iter_unpack(body[: body[_NETWORK_COUNT_OFFSET] * _NETWORK.size])
        return [
            Network(ssid.rstrip(b"\0").decode(errors="replace"), Security(security), -level)
            for ssid, security, level in entries
        ]

    def connect(self, ssid: str, security: Security = Security.OPEN, passphrase: str = "") -> None:
        self._call(Request.CONNECT, ssid, security, passphrase)

    def disconnect(self) -> None:
        self._call(Request.DISCONNECT)

    def request(
        self,
        request: int,
        ssid: str = "",
        security: Security = Security.OPEN,
        passphrase: str = "",
    ) -> None:
        """Sends a request without waiting for its response."""
        self.send(_REQUEST.pack(request, ssid.encode(), passphrase.encode(), security))

    def response(self, timeout_ms: int = _REQUEST_TIMEOUT_MS) -> Response:
        """The next response to a request, waiting for it if need be."""
        return self._next(self._responses, timeout_ms, "a Wi-Fi response")

    def report(self, timeout_ms: int = _REQUEST_TIMEOUT_MS) -> Report:
        """The next link report, waiting for it if need be."""
        return self._next(self._reports, timeout_ms, "a link report")

    def reports(self) -> list[Report]:
        """Every link report that has arrived, without waiting."""
        self._sort_arrivals()
        return [self._reports.popleft() for _ in range(len(self._reports))]

    def _call(self, request: Request, *arguments: typing.Any) -> bytes:
        self.request(request, *arguments)
        response = self.response()
        if response.type != request:
            raise ValueError(f"{request.name} was answered as {response.type.name}")
        if response.status != Status.OK:
            raise WifiError(response.status)
        return response.body

    def _next(self, queue: collections.deque[_T], timeout_ms: int, what: str) -> _T:
        def arrived() -> collections.deque[_T]:
            self._sort_arrivals()
            return queue

        return self.device.wait_for(arrived, timeout_ms, what).popleft()

    def _sort_arrivals(self) -> None:
        for data in self.receive_all():
            if len(data) != RESPONSE_SIZE:
                raise ValueError(f"a Wi-Fi response of {len(data)} bytes")
            kind, status = _HEADER.unpack_from(data)
            body = data[_HEADER.size :]
            if kind == Request.BACKEND_INFO:
                state, *access_point = _REPORT.unpack_from(body)
                self._reports.append(Report(Status(status), State(state), *access_point))
            else:
                self._responses.append(Response(Request(kind), Status(status), body))


class WifiData(Channel):
    """The bridge. Each message is an Ethernet frame, or a piece of a long one from the air."""

    ID = ChannelId.WIFI_DATA
