"""The room that the firmware, its platform layers and its dependencies take on the chip."""

import pathlib
import re
import subprocess
from collections.abc import Iterator

from . import Figure

_RAM_START = 0x20000000
_LOADED_SECTION = re.compile(r"\] (\S+) +(\w+) +(\w{8}) \w+ (\w+) \w+ +W?A")


def measure(program: pathlib.Path) -> Iterator[Figure]:
    command: list[str | pathlib.Path] = [
        "arm-none-eabi-readelf",
        "--sections",
        "--wide",
        program.parent / "qelo.elf",
    ]
    sections = _LOADED_SECTION.findall(subprocess.check_output(command, text=True))
    flash = ram = 0
    for name, kind, address, size in sections:
        if not name.startswith(".sim_"):
            flash += int(size, 16) if kind != "NOBITS" else 0
            ram += int(size, 16) if int(address, 16) >= _RAM_START else 0

    # An image in which nothing was recognised must not pass for a small one.
    yield Figure("flash_bytes", flash, at_least=1, at_most=524288)
    yield Figure("static_ram_bytes", ram, at_least=1, at_most=169576)
