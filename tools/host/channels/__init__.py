"""A module for each channel of the link, with its wire format and a class that speaks it."""

from typing import TYPE_CHECKING

from ..board import DEFAULT_TIMEOUT_MS
from ..frame import ChannelId

if TYPE_CHECKING:
    from ..device import Device


class Channel:
    """One channel of a device. A subclass names it in `ID`. It stays usable across restarts."""

    ID: ChannelId

    def __init__(self, device: "Device") -> None:
        self.device = device

    def send(self, data: bytes) -> None:
        """Queues one frame, once the device has opened the channel."""
        self.device.link.send(self.ID, data)

    def receive(self, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> bytes:
        """The data of the next frame, waiting for it if need be."""
        return self.device.link.receive(self.ID, timeout_ms)

    def receive_all(self) -> list[bytes]:
        """The data of every frame that has arrived, without waiting."""
        return self.device.link.receive_all(self.ID)
