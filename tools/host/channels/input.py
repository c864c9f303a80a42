"""Channel 0: the device reports its buttons, its mode switch and its encoder."""

import dataclasses
import enum
import struct

from ..frame import ChannelId
from . import Channel

_BUTTON, _SWITCH, _ENCODER = range(3)


class Button(enum.Enum):
    OK = 0
    BACK = 1
    START = 2


class Action(enum.Enum):
    PRESS = 0
    RELEASE = 1


class Position(enum.Enum):
    QELO = 0
    STATUS = 1
    OFF = 2
    APPS = 3
    SETTINGS = 4


@dataclasses.dataclass(frozen=True)
class ButtonEvent:
    button: Button
    action: Action


@dataclasses.dataclass(frozen=True)
class SwitchEvent:
    position: Position


@dataclasses.dataclass(frozen=True)
class EncoderEvent:
    delta: int


def decode(data: bytes) -> ButtonEvent | SwitchEvent | EncoderEvent:
    source, value = struct.unpack("<Bx2s", data)
    if source == _BUTTON:
        return ButtonEvent(Button(value[0]), Action(value[1]))
    if source == _SWITCH:
        return SwitchEvent(Position(value[0]))
    if source == _ENCODER:
        return EncoderEvent(int.from_bytes(value, "little", signed=True))
    raise ValueError(f"unknown input event: {data.hex()}")


class Input(Channel):
    ID = ChannelId.INPUT

    def events(self) -> list[ButtonEvent | SwitchEvent | EncoderEvent]:
        """Takes the events that have arrived."""
        return [decode(data) for data in self.receive_all()]
