"""The link's frame and its check code."""

import enum
import struct

FRAME_SIZE = 1024
MAX_DATA_SIZE = 1019

_HEADER = struct.Struct("<BH")
_CHECK = struct.Struct("<H")


class ChannelId(enum.IntEnum):
    INPUT = 0
    WIFI_CONTROL = 1
    WIFI_DATA = 2
    STATUS_LIGHTS = 3
    CLI = 4
    BLE = 5
    CRYPTO_BACKUP = 6
    TLS_CRYPTO = 7
    MATTER = 8
    SL_INFO = 9
    DEBUG = 10
    META = 11


def crc16(data: bytes) -> int:
    """The remainder of data * x^16 by x^16 + x^2 + x + 1.

    For each power of two n, x^16n leaves the same remainder as x^2n + x^n + 1. That folds the
    message in half at each step, which is far quicker in Python than a loop over its bytes.
    """
    value = int.from_bytes(data, "big") << 16
    for n in (256, 128, 64, 32, 16, 8, 4, 2, 1):
        while high := value >> 16 * n:
            value ^= (high << 16 * n) ^ (high << 2 * n) ^ (high << n) ^ high
    return value


def encode(channel: int, data: bytes) -> bytes:
    """The frame that carries `data` on a channel."""
    if len(data) > MAX_DATA_SIZE:
        raise ValueError(f"{len(data)} bytes do not fit a frame")
    body = _HEADER.pack(channel, len(data)) + data
    return body.ljust(FRAME_SIZE - _CHECK.size, b"\0") + _CHECK.pack(crc16(body))


def decode(frame: bytes) -> tuple[ChannelId, bytes]:
    """The channel and the data of a frame. Raises ValueError if it is corrupted."""
    channel, size = _HEADER.unpack_from(frame)
    (check,) = _CHECK.unpack_from(frame, FRAME_SIZE - _CHECK.size)
    body = frame[: _HEADER.size + size]
    if size > MAX_DATA_SIZE or crc16(body) != check:
        raise ValueError(f"corrupted frame: {frame.hex()}")
    return ChannelId(channel), bytes(body[_HEADER.size :])
