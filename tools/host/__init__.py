"""The host processor's side of the device, for `make run`, the system tests and the benchmark.

    with Device("build/linux/qelo-sim", "state") as device:
        device.boot()
        shell = Shell(device)
        shell.spawn()
        print(shell.run("uptime"))

Each channel has a module in `channels`. All waiting is in device time. The package is written from
the wire formats in docs/link.md and shares no code with the firmware.
"""

from .board import Board, BoardError, Halted, Refused, Timeout
from .device import Device
from .frame import ChannelId

__all__ = ["Board", "BoardError", "ChannelId", "Device", "Halted", "Refused", "Timeout"]
