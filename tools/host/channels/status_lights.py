"""Channel 3: the host chooses what the status light shows."""

import enum
import struct

from ..frame import ChannelId
from . import Channel

_RUN_PRESET, _SET_BRIGHTNESS = range(2)


class Preset(enum.IntEnum):
    OFF = 0
    STATIC_COLOR = 1
    FADE = 2
    RAINBOW_GRADIENT = 3
    BLINK = 4


class StatusLights(Channel):
    ID = ChannelId.STATUS_LIGHTS

    def run_preset(self, preset: Preset, color: tuple[int, int, int] = (0, 0, 0)) -> None:
        """Starts a preset with a colour given as red, green and blue."""
        red, green, blue = color
        self.command(_RUN_PRESET, bytes([preset, blue, green, red, 0xFF]))

    def set_brightness(self, brightness: float) -> None:
        """Sets the brightness, from 0.0 to 1.0, of this preset and of all later ones."""
        self.command(_SET_BRIGHTNESS, struct.pack("<f", brightness))

    def command(self, command_id: int, arguments: bytes) -> None:
        self.send(struct.pack("<8sB3x", arguments, command_id))
