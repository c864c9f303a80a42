"""The speed and the cost of the frame bridge, with frames that fill the link's."""

import random
import tempfile

from scenario import full_frame, is_full_frame
from tools.host import BoardError, Device
from tools.host.air import Air
from tools.host.channels.wifi import WifiData

from . import Figure

_FRAME_COUNT = 1000
_NS_PER_INSTRUCTION = 8
_PATIENCE_MS = 5000


def measure(program):
    with tempfile.TemporaryDirectory() as state, Device(program, state, seed=1) as device:
        device.boot()
        air, bridge = Air(device), WifiData(device)
        air.join()
        # By then every service has finished starting.
        device.run(10000)

        to_host, to_host_cost = _burst(device, air.send, bridge.receive_all)
        from_host, from_host_cost = _burst(device, bridge.send, air.receive_all)

    # The wire itself carries 1,098 frames a second.
    yield Figure("to_host_frames_per_s", to_host, at_least=980)
    yield Figure("from_host_frames_per_s", from_host, at_least=980)
    yield Figure("instructions_per_frame", max(to_host_cost, from_host_cost), at_most=12000)


def _burst(device, send, receive_all):
    """Returns the frames a second, and the instructions for each with all background work in."""
    chance = random.Random(1)
    frames = [full_frame(chance) for _ in range(_FRAME_COUNT)]
    for frame in frames:
        send(frame)

    start_ms, start_busy_ns = device.now, int(device.command("busy"))
    arrived = []
    while len(arrived) < len(frames) and device.now - start_ms < _PATIENCE_MS:
        device.run(1)
        arrived += filter(is_full_frame, receive_all())
    if arrived != frames:
        raise BoardError("the bridge has lost, changed or reordered frames")

    instructions = (int(device.command("busy")) - start_busy_ns) // _NS_PER_INSTRUCTION
    return len(frames) * 1000 // (device.now - start_ms), instructions // len(frames)
