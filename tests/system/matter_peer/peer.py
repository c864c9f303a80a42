"""The peer's place on the air, and the two handshakes."""

import ipaddress
import itertools
import os
import struct
import typing

from cryptography.hazmat.primitives.ciphers.aead import AESCCM

import packets
from tools.host.air import Air
from tools.host.board import Timeout

from . import crypto, tlv
from .authority import NODE_ID, Authority, Holder
from .interaction import Client
from .messages import SECURE_CHANNEL, Exchange, Session, Silence

_T = typing.TypeVar("_T")

PORT = 5540
PBKDF_REQUEST, PAKE1, PAKE3, SIGMA1, SIGMA3, STATUS_REPORT = 0x20, 0x22, 0x24, 0x30, 0x32, 0x40
NO_SHARED_ROOTS, INVALID_PARAMETER, CLOSE_SESSION, BUSY = 1, 2, 3, 4

_OWN_PORT = 55400


class Refused(Exception):
    """The node ended a handshake with this code."""

    def __init__(self, code: int) -> None:
        super().__init__(code)
        self.code = code


def _step(exchange: Exchange, opcode: int, payload: bytes) -> bytes:
    """Sends one message of a handshake, and returns the answer's payload."""
    answer = exchange.request(opcode, payload)
    if answer.opcode == STATUS_REPORT:
        exchange.finish()
        general, _, code = struct.unpack_from("<HIH", answer.payload)
        if general or code:
            raise Refused(code)
    return answer.payload


class Peer:
    """The device's only neighbour. `inbox` holds the UDP payloads that nobody has taken yet."""

    def __init__(
        self,
        air: Air,
        address: str = packets.PEER,
        _others: "tuple[dict[bytes, Peer], typing.Iterator[int]] | None" = None,
    ) -> None:
        self.air = air
        self.device = air.device
        self.address = address
        self.inbox: list[bytes] = []
        # The peers at each address, which share the air, and the numbers that they go by.
        self._at, self._numbers = _others or ({}, itertools.count(1))
        self._at[ipaddress.IPv6Address(address).packed] = self

    def elsewhere(self, address: str) -> "Peer":
        """The same neighbour at another address, as the node sees another peer."""
        return Peer(self.air, address, (self._at, self._numbers))

    def send(self, payload: bytes, destination: str = packets.LINK_LOCAL) -> None:
        self.air.send(packets.udp(_OWN_PORT, PORT, payload, destination, self.address))

    def send_to_group(self, authority: Authority, group: int, payload: bytes) -> None:
        address = struct.pack(">5sQxH", b"\xff\x35\0\x40\xfd", authority.fabric_id, group)
        self.send(payload, str(ipaddress.IPv6Address(address)))

    def wait_for(self, condition: typing.Callable[[], _T | None], timeout_ms: int) -> _T:
        def collected() -> _T | None:
            self._collect()
            return condition()

        try:
            return self.device.wait_for(collected, timeout_ms)
        except Timeout:
            raise Silence from None

    def run(self, ms: int) -> None:
        self.device.run(ms)
        self._collect()

    def _collect(self) -> None:
        for frame in self.air.receive_all():
            protocol, destination, body = frame[20], frame[38:54], frame[54:]
            if protocol == packets.ICMP and body[0] == packets.NEIGHBOUR_SOLICITATION:
                target = self._at.get(body[8:24])
                if target:
                    self.air.send(packets.neighbour_advertisement(target.address))
            elif protocol == packets.UDP and body[:4] == struct.pack("!HH", PORT, _OWN_PORT):
                if destination in self._at:
                    self._at[destination].inbox.append(body[8:])

    def stranger(self) -> Exchange:
        """An exchange in a new unsecured session."""
        return Session(self, next(self._numbers)).exchange(SECURE_CHANNEL)

    @typing.overload
    def pase(self, passcode: int, *, confirm: typing.Literal[True] = True) -> Client:
        ...

    @typing.overload
    def pase(self, passcode: int, *, confirm: bool) -> Client | None:
        ...

    def pase(self, passcode: int, *, confirm: bool = True) -> Client | None:
        """Goes through with it even if the node's proof is wrong, unless `confirm` is false."""
        exchange, local_id = self.stranger(), next(self._numbers)
        request = tlv.encode({1: os.urandom(32), 2: local_id, 3: 0, 4: False})
        response = _step(exchange, PBKDF_REQUEST, request)
        fields = tlv.decode(response)

        spake = crypto.Spake2p(passcode, fields[4][2], fields[4][1])
        pake2 = tlv.decode(_step(exchange, PAKE1, tlv.encode({1: spake.share})))
        if not confirm:
            exchange.finish()
            return None
        context = crypto.sha256(b"CHIP PAKE V1 Commissioning" + request + response)
        secret, confirmation, expected = spake.finish(context, pake2[1])
        _step(exchange, PAKE3, tlv.encode({1: confirmation}))
        assert pake2[2] == expected

        keys = crypto.kdf(secret, b"", b"SessionKeys", 48)
        return Client(Session(self, 0, local_id, fields[3], 0, keys))

    def case(
        self, authority: Authority, node_id: int, holder: Holder, **options: typing.Any
    ) -> Client:
        return self.begin_case(authority, node_id, **options)(holder)

    def begin_case(
        self, authority: Authority, node_id: int, extra: dict[int, typing.Any] | None = None
    ) -> typing.Callable[[Holder], Client]:
        """Stops after Sigma2. Call the result with the holder of a certificate to go on."""
        exchange, local_id = self.stranger(), next(self._numbers)
        identity_key = authority.group_key(authority.identity_key)
        random, ephemeral = os.urandom(32), crypto.new_key()
        ours = crypto.point_of(ephemeral.public_key())
        destination = random + authority.root.point
        destination += struct.pack("<QQ", authority.fabric_id, node_id)
        fields: dict[int, typing.Any]
        fields = {1: random, 2: local_id, 3: crypto.mac(identity_key, destination), 4: ours}
        sigma1 = tlv.encode(fields | (extra or {}))
        sigma2 = _step(exchange, SIGMA1, sigma1)

        fields = tlv.decode(sigma2)
        theirs = fields[3]
        secret = crypto.agree(ephemeral, theirs)
        salt = identity_key + fields[1] + theirs + crypto.sha256(sigma1)
        key = crypto.kdf(secret, salt, b"Sigma2")
        proof = tlv.decode(AESCCM(key).decrypt(b"NCASE_Sigma2N", fields[4], None))
        signed = {tag: proof[tag] for tag in (1, 2) if tag in proof} | {3: theirs, 4: ours}
        crypto.verify(tlv.decode(proof[1])[9], proof[3], tlv.encode(signed))

        def finish(holder: Holder) -> Client:
            assert holder.key, "only a holder of the private key can prove it"
            chain = authority.chain(holder, 1)
            signature = crypto.sign(holder.key, tlv.encode(chain | {3: ours, 4: theirs}))
            key = crypto.kdf(secret, identity_key + crypto.sha256(sigma1 + sigma2), b"Sigma3")
            sealed = AESCCM(key).encrypt(b"NCASE_Sigma3N", tlv.encode(chain | {3: signature}), None)
            sigma3 = tlv.encode({1: sealed})
            _step(exchange, SIGMA3, sigma3)

            salt = identity_key + crypto.sha256(sigma1 + sigma2 + sigma3)
            keys = crypto.kdf(secret, salt, b"SessionKeys", 48)
            own_node = dict(holder.name)[NODE_ID]
            return Client(Session(self, own_node, local_id, fields[2], node_id, keys))

        return finish
