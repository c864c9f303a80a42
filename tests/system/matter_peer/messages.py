"""Sessions and exchanges."""

import itertools
import struct
import typing

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESCCM

from . import crypto

if typing.TYPE_CHECKING:
    from .peer import Peer

SECURE_CHANNEL, INTERACTION_MODEL = 0, 1
ACKNOWLEDGEMENT = 0x10

_TO_NODE, _TO_GROUP, _HAS_SOURCE = 0x01, 0x02, 0x04
_GROUP_SESSION, _PRIVATE = 0x01, 0x80
_INITIATOR, _ACKNOWLEDGES, _RELIABLE = 0x01, 0x02, 0x04


class Silence(Exception):
    """The node did not answer."""


class Message(typing.NamedTuple):
    counter: int
    exchange: int
    opcode: int
    acknowledged: int | None
    payload: bytes


def _nonce(header: bytes, sender: int) -> bytes:
    return header[3:8] + struct.pack("<Q", sender)


class Session:
    """Our end of a session. Without keys it is unsecured, and `node` is the name that we go by."""

    def __init__(
        self,
        peer: "Peer",
        node: int,
        local_id: int = 0,
        remote_id: int = 0,
        remote_node: int = 0,
        keys: bytes = b"",
    ) -> None:
        self.peer = peer
        self.node, self.remote_node = node, remote_node
        self.local_id, self.remote_id = local_id, remote_id
        self.counter = 1000
        self.keys = keys
        self._exchange_ids = itertools.count(1)

    def exchange(self, protocol: int) -> "Exchange":
        return Exchange(self, protocol, next(self._exchange_ids))

    def seal(self, body: bytes) -> bytes:
        self.counter += 1
        if not self.keys:
            return struct.pack("<BHBIQ", _HAS_SOURCE, 0, 0, self.counter, self.node) + body
        header = struct.pack("<BHBI", 0, self.remote_id, 0, self.counter)
        return header + AESCCM(self.keys[:16]).encrypt(_nonce(header, self.node), body, header)

    def open(self, packet: bytes) -> Message | None:
        """The packet's message, or None if it belongs to another session."""
        flags, session_id, _, counter = struct.unpack_from("<BHBI", packet)
        if session_id != self.local_id:
            return None
        if self.keys:
            nonce = _nonce(packet, self.remote_node)
            body = AESCCM(self.keys[16:32]).decrypt(nonce, packet[8:], packet[:8])
        elif flags == _TO_NODE and packet[8:16] == struct.pack("<Q", self.node):
            body = packet[16:]
        else:
            return None

        flags, opcode, exchange = struct.unpack_from("<BBH", body)
        if flags & _ACKNOWLEDGES:
            (acknowledged,) = struct.unpack_from("<I", body, 6)
            return Message(counter, exchange, opcode, acknowledged, body[10:])
        return Message(counter, exchange, opcode, None, body[6:])


class Exchange:
    """One that we begin. The air loses nothing here, so only a test sends anything twice."""

    def __init__(self, session: Session, protocol: int, exchange_id: int) -> None:
        self.session = session
        self.protocol = protocol
        self.id = exchange_id
        self._last_received: int | None = None

    def packet(self, opcode: int, payload: bytes = b"") -> bytes:
        bare = opcode == ACKNOWLEDGEMENT and not payload
        flags = _INITIATOR | (0 if bare else _RELIABLE)
        acknowledged = b""
        if self._last_received is not None:
            flags |= _ACKNOWLEDGES
            acknowledged = struct.pack("<I", self._last_received)
        protocol = SECURE_CHANNEL if bare else self.protocol
        header = struct.pack("<BBHH", flags, opcode, self.id, protocol)
        return self.session.seal(header + acknowledged + payload)

    def send(self, opcode: int, payload: bytes = b"") -> None:
        self.session.peer.send(self.packet(opcode, payload))

    def arrivals(self) -> list[Message]:
        """Takes what has come for this exchange, acknowledgements and repetitions included."""
        inbox = self.session.peer.inbox
        opened = [(packet, self.session.open(packet)) for packet in inbox]
        ours = [(packet, m) for packet, m in opened if m and m.exchange == self.id]
        for packet, _ in ours:
            inbox.remove(packet)
        return [message for _, message in ours]

    def receive(self, timeout_ms: int = 15000) -> Message:
        def fresh() -> Message | None:
            news = (m for m in self.arrivals() if m.counter != self._last_received)
            return next((m for m in news if m.opcode != ACKNOWLEDGEMENT), None)

        message = self.session.peer.wait_for(fresh, timeout_ms)
        self._last_received = message.counter
        return message

    def request(self, opcode: int, payload: bytes) -> Message:
        self.send(opcode, payload)
        return self.receive()

    def finish(self) -> None:
        self.send(ACKNOWLEDGEMENT)


def group_packet(
    key: bytes,
    group: int,
    sender: int,
    counter: int,
    opcode: int,
    payload: bytes,
    private: bool = False,
) -> bytes:
    """A message of the interaction model to a group, under that group's operational key."""
    session_id = crypto.kdf(key, b"", b"GroupKeyHash", 2)
    security = _GROUP_SESSION | (_PRIVATE if private else 0)
    header = bytes([_HAS_SOURCE | _TO_GROUP, *reversed(session_id), security])
    header += struct.pack("<IQH", counter, sender, group)
    body = struct.pack("<BBHH", _INITIATOR, opcode, counter & 0xFFFF, INTERACTION_MODEL) + payload
    sealed = AESCCM(key).encrypt(_nonce(header, sender), body, header)
    if private:
        first_block = b"\1" + session_id + sealed[-11:] + b"\0\1"
        cipher = Cipher(algorithms.AES(crypto.kdf(key, b"", b"PrivacyKey")), modes.CTR(first_block))
        header = header[:4] + cipher.encryptor().update(header[4:])
    return header + sealed
