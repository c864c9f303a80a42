"""The host's end of the link: synchronisation, frames and the announcing of channels."""

import collections
from collections.abc import Collection, Iterable

from . import frame
from .board import DEFAULT_TIMEOUT_MS, Board
from .frame import FRAME_SIZE, ChannelId

LEADERS = (0x55, 0xAA)

# The device receives again 100 ms after it has read the last leader.
_QUIET_MS = 110
# The device waits this long for each echo, so a host that has echoed the first leader and hears no
# second one for longer has been given up.
_PHASE_LIMIT_MS = 1000
# The device's first leader follows a fall of the line within about a second: after the frame that it
# is handling, 900 ms at most, or the one that it is sending, 1000 ms at most. A fall that has brought
# none by this time, such as one while the device is still starting, has been ignored.
_FIRST_LEADER_MS = 1500
# The device sends each frame without a pause, so a wire that has been quiet for this long is at a
# frame boundary.
_QUIET_WIRE_MS = 2
_CHANNEL_READY = 0


class Link:
    """The link from power-on. The host is silent until `synchronise` is called.

    From then on it answers the device's leaders whenever they come, as docs/link.md asks, and holds
    its own frames back from the moment that the line falls until the handshake is over. The board
    calls `keep_in_step` for that after each step, and `line_fell` whenever the line falls.

    Attributes:
        received: By channel, the data of the frames that nobody has taken yet, oldest first.
        announced: The channels that the device has announced, in order and with repeats. The
            device announces most only while it starts, so a host that restarts keeps them.
        leaders: The leader bytes that the device has sent since the last handshake began.
        answering: Whether the host answers leaders.
        handshakes: How many handshakes the host has finished.
        device_starts: How often the device has pulled the line, which it does only while it starts.
    """

    def __init__(self, board: Board, announced: Iterable[ChannelId] = ()) -> None:
        self.received: dict[int, collections.deque[bytes]]
        self.received = collections.defaultdict(collections.deque)
        self.announced = list(announced)
        self.leaders = bytearray()
        self.answering = False
        self.handshakes = 0
        self.device_starts = 0
        self._board = board
        self._pending = bytearray()
        self._has_synchronised = bool(announced)
        # A host that has restarted may have come up in the middle of one of the device's frames.
        self._is_lost = bool(announced)
        self._has_heard = False
        self._quiet_since = board.now
        self._unanswered: collections.deque[int] = collections.deque()
        self._awaited = LEADERS[0]
        self._echoed_at: int | None = None
        self._quiet_until: int | None = None
        self._fell_at: int | None = None
        # How much of the frame that the host is sending has been handed to the wire.
        self._frame_offset = 0
        self._held: list[bytes] = []

    def synchronise(self, unannounced: Collection[int] = ()) -> None:
        """Brings both sides into step and announces every channel but those `unannounced`."""
        self.handshake()
        for channel in range(ChannelId.META):
            if channel not in unannounced:
                self.announce(channel)

    def handshake(self) -> None:
        """Echoes the device's leaders. The first time the device asks; after that we do.

        A pull of the line does nothing while the device is still starting, but then its next
        attempt of its own comes soon enough.
        """
        self.leaders.clear()
        self._unanswered.clear()
        self.answering = True
        done = self.handshakes
        if self._has_synchronised:
            self._board.command("pulse")
        self._board.wait_for(lambda: self.handshakes > done, what="a handshake")
        self._has_synchronised = True

    def recover(self) -> None:
        """What a host does when it has restarted while the device ran on: it brings both sides
        to a frame boundary, wherever its predecessor left the wire, and announces its channels."""
        self._has_synchronised = True
        self.synchronise()

    def keep_in_step(self) -> int:
        """Answers the leaders that have come, and lets held frames go once the device receives.

        Returns how long the board may run before this is called again, in milliseconds.
        """
        now = self._board.now
        if self._is_lost:
            # Bytes that came in the last step may have come at its very end.
            if self._has_heard:
                self._has_heard, self._quiet_since = False, now
            if now - self._quiet_since < _QUIET_WIRE_MS:
                return _QUIET_WIRE_MS
            self._is_lost = False

        if self._quiet_until is not None:
            if now < self._quiet_until:
                return self._quiet_until - now
            self._quiet_until = None
            self._release()
            self.handshakes += 1
        elif self._fell_at is not None and now - self._fell_at >= _FIRST_LEADER_MS:
            self._fell_at = None
            self._release()
        elif self._echoed_at is not None and now - self._echoed_at > _PHASE_LIMIT_MS:
            self._awaited, self._echoed_at = LEADERS[0], None
            self._release()

        while self.answering and self._unanswered and self._quiet_until is None:
            if self._unanswered.popleft() != self._awaited:
                continue
            self._board.command(f"link {self._awaited:02x}")
            if self._awaited == LEADERS[0]:
                self._awaited, self._echoed_at, self._fell_at = LEADERS[1], now, None
                # The device has given up what it had of a frame, and counts afresh after the 0xAA.
                self._frame_offset = 0
            else:
                self._awaited, self._echoed_at = LEADERS[0], None
                self._quiet_until = now + _QUIET_MS
                # What the device sent before its frames start again is no longer a question.
                self._unanswered.clear()
                return _QUIET_MS
        return _PHASE_LIMIT_MS // 4

    def line_fell(self) -> None:
        """The shared line has fallen, whoever pulled it, and the device will soon send leaders.

        The device stops receiving a few ms after the fall and then reads one byte every 5 ms, so a
        frame that started then would stand in front of the answer to its leader for seconds. A
        host that answers starts no new frame until the handshake is over.
        """
        if self.answering and self._fell_at is None:
            self._fell_at = self._board.now

    def device_started(self) -> None:
        """The device has pulled the line: it has just started, and has opened no channel yet."""
        self.device_starts += 1
        self.announced.clear()
        self.line_fell()

    def announce(self, channel: int) -> None:
        """Tells the device that it may send on a channel."""
        self.write(frame.encode(ChannelId.META, bytes([_CHANNEL_READY, channel])))

    def wait_until_open(self, channel: int, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> None:
        """Waits until the device has announced a channel."""
        self._board.wait_for(lambda: channel in self.announced, timeout_ms, f"{channel!r} to open")

    def send(self, channel: int, data: bytes) -> None:
        """Queues one frame, once the device has announced the channel. It leaves as time passes."""
        self.wait_until_open(channel)
        self.write(frame.encode(channel, data))

    def receive(self, channel: int, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> bytes:
        """Takes the data of the next frame on a channel, waiting for it if need be."""
        frames = self.received[channel]
        return self._board.wait_for(lambda: frames, timeout_ms, f"a frame on {channel!r}").popleft()

    def receive_all(self, channel: int) -> list[bytes]:
        """Takes the data of every frame that has arrived on a channel, without waiting."""
        frames = self.received[channel]
        return [frames.popleft() for _ in range(len(frames))]

    def write(self, data: bytes) -> None:
        """Queues bytes for the wire just as they are, whether or not they make a frame.

        From a fall of the line until the handshake is over they wait until the device receives
        again, all but the rest of a frame that had begun before the fall: the device still takes
        that one, and the host answers the leaders at its end.
        """
        if self._fell_at is not None:
            rest = -self._frame_offset % FRAME_SIZE
            self._put(data[:rest])
            data = data[rest:]
        if self._holds_frames:
            self._held.append(bytes(data))
        else:
            self._put(data)

    @property
    def _holds_frames(self) -> bool:
        """Whether the host starts no new frame: from a fall of the line until the quiet time."""
        handshake = (self._fell_at, self._echoed_at, self._quiet_until)
        return any(moment is not None for moment in handshake)

    @property
    def is_in_frame(self) -> bool:
        """Whether part of a frame of the device has come, and the rest is still on its way."""
        return bool(self._pending)

    def feed(self, data: bytes) -> None:
        """Takes bytes from the wire. No frame starts with a leader, so the two never mix.

        Until the wire has been quiet once, a restarted host cannot tell where frames start, and
        drops what comes.
        """
        if self._is_lost:
            self._has_heard = True
            return
        pending = self._pending
        pending += data
        while pending:
            if pending[0] in LEADERS:
                self._unanswered.append(pending[0])
                self.leaders.append(pending.pop(0))
            elif len(pending) >= FRAME_SIZE:
                self._deliver(*frame.decode(pending[:FRAME_SIZE]))
                del pending[:FRAME_SIZE]
            else:
                break

    def _put(self, data: bytes) -> None:
        for start in range(0, len(data), FRAME_SIZE):
            self._board.command(f"link {data[start : start + FRAME_SIZE].hex()}")
        self._frame_offset = (self._frame_offset + len(data)) % FRAME_SIZE

    def _release(self) -> None:
        # After a fall in the quiet time the device has yet to start the next handshake.
        if self._holds_frames:
            return
        held, self._held = self._held, []
        for data in held:
            self._put(data)

    def _deliver(self, channel: ChannelId, data: bytes) -> None:
        if channel != ChannelId.META:
            self.received[channel].append(data)
        elif len(data) == 2 and data[0] == _CHANNEL_READY:
            self.announced.append(ChannelId(data[1]))
        else:
            raise ValueError(f"unknown meta message: {data.hex()}")
