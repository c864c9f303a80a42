"""Reads, writes and commands. A path is the endpoint, the cluster and the item's number."""

import struct
import typing

from . import tlv
from .messages import (
    ACKNOWLEDGEMENT,
    INTERACTION_MODEL,
    SECURE_CHANNEL,
    Exchange,
    Message,
    Session,
    Silence,
)
from .model import Status

STATUS_RESPONSE, READ, SUBSCRIBE, SUBSCRIBE_RESPONSE, REPORT = 0x01, 0x02, 0x03, 0x04, 0x05
WRITE, INVOKE, TIMED = 0x06, 0x08, 0x0A

_REVISION = {0xFF: 12}


class StatusError(Exception):
    """The node answered with this status, and perhaps with one of the cluster's own."""

    def __init__(self, status: int, cluster_status: int | None = None) -> None:
        super().__init__(hex(status), cluster_status)
        self.status = status
        self.cluster_status = cluster_status


def _check(status: dict[int, int]) -> None:
    if status[0] != 0:
        raise StatusError(status[0], status.get(1))


def status_of(
    action: typing.Callable[..., object], *arguments: typing.Any, **options: typing.Any
) -> int:
    """How the node answers a client's read, write or invoke."""
    try:
        action(*arguments, **options)
    except StatusError as error:
        return error.status
    return Status.SUCCESS


def invoke_request(
    path: tuple[int | None, ...], fields: dict[int, typing.Any] | None = None, timed: bool = False
) -> bytes:
    """An endpoint of None is left out, as it is in a command to a group."""
    named = tlv.Fields(pair for pair in enumerate(path) if pair[1] is not None)
    return tlv.encode({0: False, 1: timed, 2: [{0: named, 1: fields or {}}]} | _REVISION)


def write_request(path: tuple[int | None, ...], value: typing.Any) -> bytes:
    """An endpoint of None is left out here too."""
    named = tlv.Fields(pair for pair in enumerate(path, 2) if pair[1] is not None)
    return tlv.encode({0: False, 1: False, 2: [{1: named, 2: value}]} | _REVISION)


class Client:
    """The interactions of one secure session."""

    def __init__(self, session: Session) -> None:
        self.session = session

    def exchange(self) -> Exchange:
        return self.session.exchange(INTERACTION_MODEL)

    def read(self, path: tuple[int, ...], fabric_filtered: bool = True) -> typing.Any:
        exchange = self.exchange()
        request = {0: [tlv.Fields(enumerate(path, 2))], 3: fabric_filtered}
        chunks = [self._ask(exchange, READ, tlv.encode(request | _REVISION))]
        while chunks[-1].get(3):
            chunks.append(self._ask(exchange, STATUS_RESPONSE, tlv.encode({0: 0} | _REVISION)))
        exchange.finish()

        first, *items = (report for chunk in chunks for report in chunk.get(1, []))
        if 0 in first:
            _check(first[0][1])
        return first[1][2] + [item[1][2] for item in items] if items else first[1][2]

    def write(self, path: tuple[int | None, ...], value: typing.Any) -> None:
        exchange = self.exchange()
        response = self._ask(exchange, WRITE, write_request(path, value))
        exchange.finish()
        _check(response[0][0][1])

    def invoke(
        self,
        path: tuple[int | None, ...],
        fields: dict[int, typing.Any] | None = None,
        timed: bool = False,
    ) -> typing.Any:
        """Returns the fields of the response, or None for a plain success."""
        exchange = self.exchange()
        if timed:
            self._ask(exchange, TIMED, tlv.encode({0: 5000} | _REVISION))
        (response,) = self._ask(exchange, INVOKE, invoke_request(path, fields, timed))[1]
        exchange.finish()
        return response[0][1] if 0 in response else _check(response[1][1])

    @staticmethod
    def _ask(exchange: Exchange, opcode: int, payload: bytes) -> typing.Any:
        answer = exchange.request(opcode, payload)
        fields = tlv.decode(answer.payload)
        if answer.opcode == STATUS_RESPONSE and fields[0] != 0:
            exchange.finish()
            raise StatusError(fields[0])
        return fields


def path(parts: typing.Iterable[int | None], first_tag: int = 2, **extra: typing.Any) -> tlv.Fields:
    """A path in a read or subscribe request, with the fields of `extra` after its parts."""
    fields = tlv.Fields(pair for pair in enumerate(parts, first_tag) if pair[1] is not None)
    return tlv.Fields(fields + list(extra.values()))


class Subscription:
    """A client's subscription. Events are given as a path and whether they are urgent."""

    def __init__(
        self,
        client: Client,
        attributes: typing.Iterable[tuple[int | None, ...]] = (),
        events: typing.Iterable[tuple[typing.Any, ...]] = (),
        floor: int = 0,
        ceiling: int = 60,
        keep: bool = True,
    ) -> None:
        self._session = client.session
        request: dict[int, typing.Any] = {0: keep, 1: floor, 2: ceiling, 7: True}
        request[3] = [path(parts) for parts in attributes]
        request[4] = [path(parts, 1, urgent=(4, urgent)) for *parts, urgent in events]
        exchange = client.exchange()
        answer = exchange.request(SUBSCRIBE, tlv.encode(request))
        while answer.opcode == REPORT:
            answer = exchange.request(STATUS_RESPONSE, tlv.encode({0: 0}))
        exchange.finish()
        assert answer.opcode == SUBSCRIBE_RESPONSE
        self.id = tlv.decode(answer.payload)[0]

    def next(self, timeout_ms: int = 1000, status: int = Status.SUCCESS) -> typing.Any:
        """Takes and answers the next report."""
        message = self._session.peer.wait_for(self._take, timeout_ms)
        fields = tlv.decode(message.payload)
        if fields.get(4):
            opcode, protocol, payload = ACKNOWLEDGEMENT, SECURE_CHANNEL, b""
        else:
            opcode, protocol, payload = STATUS_RESPONSE, INTERACTION_MODEL, tlv.encode({0: status})
        acknowledges = 0x02
        head = struct.pack("<BBHH", acknowledges, opcode, message.exchange, protocol)
        head += struct.pack("<I", message.counter)
        self._session.peer.send(self._session.seal(head + payload))
        return fields

    def is_silent(self, ms: int) -> bool:
        try:
            self.next(ms)
        except Silence:
            return True
        return False

    def _take(self) -> Message | None:
        inbox = self._session.peer.inbox
        for packet in inbox:
            message = self._session.open(packet)
            if message and message.opcode == REPORT and tlv.decode(message.payload)[0] == self.id:
                inbox[:] = (other for other in inbox if other != packet)
                return message
        return None
