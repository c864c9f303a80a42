"""The speed and the cost of the frame bridge, with frames that fill the link's."""

import dataclasses
import pathlib
import random
import tempfile
from collections.abc import Callable, Iterator

from scenario import full_frame, is_full_frame
from tools.host import BoardError, Device
from tools.host.air import Air
from tools.host.channels.wifi import WifiData

from . import Figure

_FRAME_COUNT = 1000
_NS_PER_INSTRUCTION = 8
_PATIENCE_MS = 5000


@dataclasses.dataclass(frozen=True)
class Burst:
    frames: int
    elapsed_ms: int
    busy_ns: int

    @property
    def frames_per_s(self) -> int:
        return self.frames * 1000 // self.elapsed_ms

    @property
    def instructions_per_frame(self) -> int:
        return self.busy_ns // _NS_PER_INSTRUCTION // self.frames

    @property
    def busy_percent(self) -> int:
        return self.busy_ns * 100 // (self.elapsed_ms * 1_000_000)


def measure(program: pathlib.Path) -> Iterator[Figure]:
    to_host, from_host = bursts(program)
    # The wire itself carries 1,098 frames a second.
    yield Figure("to_host_frames_per_s", to_host.frames_per_s, at_least=1071)
    yield Figure("from_host_frames_per_s", from_host.frames_per_s, at_least=1071)
    cost = max(to_host.instructions_per_frame, from_host.instructions_per_frame)
    yield Figure("instructions_per_frame", cost, at_most=8000)
    # All that the processor does meanwhile, background work included.
    yield Figure("to_host_busy_percent", to_host.busy_percent)
    yield Figure("from_host_busy_percent", from_host.busy_percent)


def bursts(program: pathlib.Path, frame_count: int = _FRAME_COUNT) -> tuple[Burst, Burst]:
    """Sends a burst of full frames through the bridge each way, to the host first."""
    with tempfile.TemporaryDirectory() as state, Device(program, state, seed=1) as device:
        device.boot()
        air, bridge = Air(device), WifiData(device)
        air.join()
        # By then every service has finished starting.
        device.run(10000)

        to_host = _burst(device, frame_count, air.send, bridge.receive_all)
        from_host = _burst(device, frame_count, bridge.send, air.receive_all)
    return to_host, from_host


def _burst(
    device: Device,
    frame_count: int,
    send: Callable[[bytes], None],
    receive_all: Callable[[], list[bytes]],
) -> Burst:
    """Reads the board's busy time just before and just after, and nowhere else."""
    chance = random.Random(1)
    frames = [full_frame(chance) for _ in range(frame_count)]
    for frame in frames:
        send(frame)

    start_ms, start_busy_ns = device.now, int(device.command("busy"))
    arrived: list[bytes] = []
    while len(arrived) < len(frames) and device.now - start_ms < _PATIENCE_MS:
        device.run(1)
        arrived += filter(is_full_frame, receive_all())
    if arrived != frames:
        raise BoardError("the bridge has lost, changed or reordered frames")

    busy_ns = int(device.command("busy")) - start_busy_ns
    return Burst(len(frames), device.now - start_ms, busy_ns)
