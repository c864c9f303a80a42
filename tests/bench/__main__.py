"""Prints a `name: value` line for each figure, and fails if any misses its bound."""

import argparse
import pathlib
import sys

from . import bridge, image, margins

# Each takes the board's program and yields figures.
MEASUREMENTS = [image.measure, margins.measure, bridge.measure]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("program", type=pathlib.Path, help="the board, as build/m4/qelo-sim")
    program = parser.parse_args().program.absolute()

    complaints = []
    for measure in MEASUREMENTS:
        for figure in measure(program):
            print(f"{figure.name}: {figure.value}", flush=True)
            if complaint := figure.complaint():
                complaints.append(complaint)
    if complaints:
        sys.exit("\n".join(complaints))


if __name__ == "__main__":
    main()
