"""Boots a simulated board and opens its shell."""

import argparse
import contextlib
import pathlib
import signal
import sys

from . import BoardError, Device, Halted
from .light import Light
from .tap import Tap
from .terminal import Terminal


def main() -> None:
    parser = argparse.ArgumentParser(prog="python3 -m tools.host", description=__doc__)
    parser.add_argument("program", type=pathlib.Path, help="the board, as build/linux/qelo-sim")
    parser.add_argument("state_dir", type=pathlib.Path, help="the folder for flash and the log")
    parser.add_argument("--tap", metavar="NAME", help="be a Matter light behind this TAP device")
    arguments = parser.parse_args()

    # Leaving by an exception restores the terminal and stops the board.
    for number in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM):
        signal.signal(number, lambda number, _: sys.exit(128 + number))

    try:
        with contextlib.ExitStack() as stack:
            tap = stack.enter_context(Tap(arguments.tap)) if arguments.tap else None
            run(arguments.program.absolute(), arguments.state_dir, tap)
    except Halted as halt:
        sys.exit(f"The device has halted.\n{halt}")
    except (BoardError, OSError) as error:
        sys.exit(f"error: {error}")


def run(program: pathlib.Path, state_dir: pathlib.Path, tap: Tap | None) -> None:
    state_dir.mkdir(parents=True, exist_ok=True)
    log_path = state_dir / "log.txt"
    print(f"Flash is kept in {state_dir}, and the log in {log_path}.", file=sys.stderr)
    if sys.stdin.isatty():
        print("Leave with `exit` or Ctrl+D. Ctrl+\\ cuts the power.", file=sys.stderr)

    with open(log_path, "wb", buffering=0) as log, Device(program, state_dir) as device:
        device.listen("log", lambda data: log.write(bytes.fromhex(data)))
        device.boot()
        Terminal(device, Light(device, tap).notices if tap else list).run()


if __name__ == "__main__":
    main()
