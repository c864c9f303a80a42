"""Makes the computer's own IP stack the device's neighbour, through a TAP device."""

import contextlib
import fcntl
import os
import struct
import time
from typing import TYPE_CHECKING

from .air import Air

if TYPE_CHECKING:
    from .device import Device

_TUNSETIFF = 0x400454CA
_IFF_TAP = 0x0002
_IFF_NO_PI = 0x1000
_MAX_FRAME_SIZE = 65536

# Device time passes in steps of these lengths, with frames exchanged in between.
_MIN_STEP_MS = 2
_MAX_STEP_MS = 20
# A device that has fallen further behind than this does not race to catch up.
_MAX_LAG_MS = 100


class Tap:
    """A TAP device. Unless it already exists it is made, which takes root, and gone when closed."""

    def __init__(self, name: str) -> None:
        self.name = name
        self._file = os.open("/dev/net/tun", os.O_RDWR | os.O_NONBLOCK)
        try:
            request = struct.pack("16sH22x", name.encode(), _IFF_TAP | _IFF_NO_PI)
            fcntl.ioctl(self._file, _TUNSETIFF, request)
        except OSError:
            self.close()
            raise

    def __enter__(self) -> "Tap":
        return self

    def __exit__(self, *_: object) -> None:
        self.close()

    def close(self) -> None:
        os.close(self._file)

    def read_all(self) -> list[bytes]:
        """Every frame that the computer has sent, without waiting."""
        frames = []
        with contextlib.suppress(BlockingIOError):
            while True:
                frames.append(os.read(self._file, _MAX_FRAME_SIZE))
        return frames

    def write(self, frame: bytes) -> None:
        """Gives the computer a frame. It is lost if the interface is down."""
        with contextlib.suppress(OSError):
            os.write(self._file, frame)

    def attach(self, device: "Device") -> None:
        """From now on frames cross whenever the device's time passes, which it does at the pace of
        the wall clock. Setting `device.pacer` to None ends that."""
        device.pacer = _Pacer(self, Air(device))


class _Pacer:
    def __init__(self, tap: Tap, air: Air) -> None:
        self._tap = tap
        self._air = air
        # The wall-clock time that the device has reached.
        self._reached_ms = _wall_clock_ms()

    def __call__(self, limit_ms: int) -> int:
        for frame in self._air.receive_all():
            self._tap.write(frame)

        now_ms = _wall_clock_ms()
        self._reached_ms = max(self._reached_ms, now_ms - _MAX_LAG_MS)
        behind_ms = now_ms - self._reached_ms
        step_ms = min(limit_ms, _MAX_STEP_MS, max(_MIN_STEP_MS, int(behind_ms)))
        time.sleep(max(0, step_ms - behind_ms) / 1000)
        self._reached_ms += step_ms

        for frame in self._tap.read_all():
            self._air.send(frame)
        return step_ms


def _wall_clock_ms() -> float:
    return time.monotonic() * 1000
