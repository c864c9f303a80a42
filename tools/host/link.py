"""The host's end of the link: synchronisation, frames and the announcing of channels."""

import collections

from . import frame
from .board import DEFAULT_TIMEOUT_MS
from .frame import FRAME_SIZE, ChannelId

LEADERS = (0x55, 0xAA)

# The device receives again 100 ms after it has read the last leader.
_QUIET_MS = 110
_CHANNEL_READY = 0


class Link:
    """The link from power-on. The host is silent until `synchronise` is called.

    Attributes:
        received: By channel, the data of the frames that nobody has taken yet, oldest first.
        announced: The channels that the device has announced, in order and with repeats.
        leaders: The leader bytes that the device has sent since the last handshake began.
    """

    def __init__(self, board):
        self.received = collections.defaultdict(collections.deque)
        self.announced = []
        self.leaders = bytearray()
        self._board = board
        self._pending = bytearray()
        self._has_synchronised = False

    def synchronise(self, unannounced=()):
        """Brings both sides into step and announces every channel but those `unannounced`."""
        self.handshake()
        for channel in range(ChannelId.META):
            if channel not in unannounced:
                self.announce(channel)

    def handshake(self):
        """Echoes the device's leaders. The first time the device asks; after that we do."""
        self.leaders.clear()
        if self._has_synchronised:
            self._board.command("pulse")
        for leader in LEADERS:
            self._board.wait_for(lambda: leader in self.leaders, what=f"the leader {leader:#x}")
            self.write(bytes([leader]))
        self._board.run(_QUIET_MS)
        self._has_synchronised = True

    def announce(self, channel):
        """Tells the device that it may send on a channel."""
        self.write(frame.encode(ChannelId.META, bytes([_CHANNEL_READY, channel])))

    def wait_until_open(self, channel, timeout_ms=DEFAULT_TIMEOUT_MS):
        """Waits until the device has announced a channel."""
        self._board.wait_for(lambda: channel in self.announced, timeout_ms, f"{channel!r} to open")

    def send(self, channel, data):
        """Queues one frame, once the device has announced the channel. It leaves as time passes."""
        self.wait_until_open(channel)
        self.write(frame.encode(channel, data))

    def receive(self, channel, timeout_ms=DEFAULT_TIMEOUT_MS):
        """Takes the data of the next frame on a channel, waiting for it if need be."""
        frames = self.received[channel]
        return self._board.wait_for(lambda: frames, timeout_ms, f"a frame on {channel!r}").popleft()

    def receive_all(self, channel):
        """Takes the data of every frame that has arrived on a channel, without waiting."""
        frames = self.received[channel]
        return [frames.popleft() for _ in range(len(frames))]

    def write(self, data):
        """Queues bytes for the wire just as they are, whether or not they make a frame."""
        for start in range(0, len(data), FRAME_SIZE):
            self._board.command(f"link {data[start : start + FRAME_SIZE].hex()}")

    def feed(self, data):
        """Takes bytes from the wire. No frame starts with a leader, so the two never mix."""
        pending = self._pending
        pending += data
        while pending:
            if pending[0] in LEADERS:
                self.leaders.append(pending.pop(0))
            elif len(pending) >= FRAME_SIZE:
                self._deliver(*frame.decode(pending[:FRAME_SIZE]))
                del pending[:FRAME_SIZE]
            else:
                break

    def _deliver(self, channel, data):
        if channel != ChannelId.META:
            self.received[channel].append(data)
        elif len(data) == 2 and data[0] == _CHANNEL_READY:
            self.announced.append(ChannelId(data[1]))
        else:
            raise ValueError(f"unknown meta message: {data.hex()}")
