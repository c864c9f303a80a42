"""Channel 9: the device information, which the device sends once at each start."""

import struct

from ..frame import ChannelId
from . import Channel

_PROPERTY = struct.Struct("<129s129sB")


def _text(field: bytes) -> str:
    return field[: field.index(0)].decode()


class SlInfo(Channel):
    ID = ChannelId.SL_INFO

    def read(self) -> dict[str, str]:
        """Waits for the whole report, and returns its properties in order as a dictionary."""
        properties = {}
        is_last = False
        while not is_last:
            key, value, is_last = _PROPERTY.unpack(self.receive())
            properties[_text(key)] = _text(value)
        return properties
