"""Channel 7: the device signs with its TLS client keys, and hands out their certificates."""

import enum
import struct

from ..frame import ChannelId
from . import Channel

HEADER = struct.Struct("<IIB3s")
MAX_DATA_SIZE = 800


class MessageType(enum.IntEnum):
    SIGN_REQUEST = 0
    SIGN_RESPONSE = 1
    CERT_REQUEST = 2
    CERT_RESPONSE = 3
    ERROR = 0xFFFFFFFF


ERROR_MESSAGE = HEADER.pack(MessageType.ERROR, 0, 0, b"")


def encode(message_type: int, slot: int, data: bytes = b"", pad: bytes = b"") -> bytes:
    return HEADER.pack(message_type, len(data), slot, pad) + data


class TlsCrypto(Channel):
    """Each request gives None if the device answers with its error message."""

    ID = ChannelId.TLS_CRYPTO

    def sign(self, slot: int, data: bytes) -> bytes | None:
        """The DER signature, by ECDSA with SHA-256, of `data` under the slot's key."""
        return self._request(MessageType.SIGN_REQUEST, MessageType.SIGN_RESPONSE, slot, data)

    def certificate(self, slot: int) -> bytes | None:
        """The slot's certificate in DER."""
        return self._request(MessageType.CERT_REQUEST, MessageType.CERT_RESPONSE, slot, b"")

    def _request(
        self, request: MessageType, response: MessageType, slot: int, data: bytes
    ) -> bytes | None:
        self.send(encode(request, slot, data))
        message = self.receive()
        if message == ERROR_MESSAGE:
            return None
        answer = message[HEADER.size :]
        if message != encode(response, slot, answer):
            raise ValueError(f"unexpected answer: {message.hex()}")
        return answer
