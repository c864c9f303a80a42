"""Where the bridge's instructions go, by stage, on the M4 board. Not part of `make bench`.

    PYTHONPATH=tests:tests/system python3 -m bench.stages build/m4/qelo-sim

QEMU logs each block of instructions as it translates it and each time it runs one. Folded by the
function it starts in, that gives an exact count for each function. The world's own code, which
device time leaves out, is left out here too, and so are the library functions that it calls. The
stack check that starts each function counts for that function. The board's `busy` command, which
the burst calls just before and just after, marks where each burst begins and ends.
"""

import argparse
import collections
import os
import pathlib
import re
import subprocess
import tempfile

from . import bridge
from .bridge import Burst

_FRAME_COUNT = 200

# The first stage whose pattern matches a function's full name takes its instructions.
STAGES = [
    ("check code", r"crc|check_code|checksum|frame_is_valid"),
    ("copies", r"^(memcpy|memmove|memset)\b"),
    ("radio's data path", r"^(sl_|sli_|rsi_)|wifi_net|radio::|nwp::"),
    ("receive", r"intercom_rx|handle_frame|dispatch|serial_rx|dma_rx|rx_available|call_callback"),
    ("transmit", r"intercom_tx|send_frame|acquire_tx|transmission|intercom_do_tx|serial_tx|dma_tx"),
    ("watchdog", r"watchdog"),
    (
        "thread hand-offs",
        r"^(rtos|kova|cpu)::|^rtos_|^kova_(thread|event|semaphore|mutex|message)|"
        r"PendSV|SysTick|custom_event|peer_ready|critical|tick|queue|wait|notify",
    ),
    ("drivers and peripherals", r"^(soc|sim)::|^kova_hal_"),
]
_OTHER = "other"

# Called by the world as well as by the firmware, or on behalf of the function before.
_SHARED = re.compile(r"^(mem\w+|str\w+|__\w+|libc_\w+)$")
_STACK_CHECK = "__gnu_mcount_nc"

_BLOCK = re.compile(r"^0x[0-9a-f]+:", re.MULTILINE)
_TRACE = re.compile(r"^Trace \d+: (0x[0-9a-f]+) \[\w+/(\w+)/\w+/\w+\] (.*)$")


def main() -> None:
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawTextHelpFormatter
    )
    parser.add_argument("program", type=pathlib.Path, help="the board, as build/m4/qelo-sim")
    parser.add_argument("--functions", type=int, default=0, help="also list the N costliest")
    arguments = parser.parse_args()
    elf = arguments.program.absolute().parent / "qelo.elf"

    marker = _symbol(elf, "busy")
    with tempfile.TemporaryDirectory() as folder:
        log = pathlib.Path(folder) / "log"
        _shim_qemu(pathlib.Path(folder), log, elf)
        measured = bridge.bursts(arguments.program.absolute(), _FRAME_COUNT)
        windows = _fold(log, marker, _section(elf, ".sim_text"))

    for (name, burst), functions in zip(zip(["to the host", "from the host"], measured), windows):
        _report(name, burst, _demangle(functions), arguments.functions)


def _shim_qemu(folder: pathlib.Path, log: pathlib.Path, elf: pathlib.Path) -> None:
    """Puts a qemu-system-arm first on the path that logs the firmware's code and the world's."""
    sections = [_section(elf, name) for name in (".text", ".ram_code", ".sim_text")]
    ranges = ",".join(f"{start:#x}+{size:#x}" for start, size in sections)
    real = subprocess.check_output(["sh", "-c", "command -v qemu-system-arm"], text=True).strip()
    shim = folder / "qemu-system-arm"
    logging = f"-d in_asm,exec,nochain -D {log} -dfilter {ranges}"
    shim.write_text(f'#!/bin/sh\nexec {real} "$@" {logging}\n')
    shim.chmod(0o755)
    os.environ["PATH"] = f"{folder}:{os.environ['PATH']}"


def _section(elf: pathlib.Path, name: str) -> tuple[int, int]:
    headers = subprocess.check_output(["arm-none-eabi-objdump", "-h", elf], text=True)
    found = re.search(rf"\s{re.escape(name)}\s+([0-9a-f]+)\s+([0-9a-f]+)", headers)
    assert found is not None, f"no section {name}"
    size, address = found.groups()
    return int(address, 16), int(size, 16)


def _symbol(elf: pathlib.Path, name: str) -> tuple[int, int]:
    symbols = subprocess.check_output(["arm-none-eabi-nm", "-C", "-S", elf], text=True)
    found = re.search(rf"^([0-9a-f]+) ([0-9a-f]+) t sim::.*::{name}\(", symbols, re.MULTILINE)
    assert found is not None, f"no function {name}"
    address, size = found.groups()
    return int(address, 16) & ~1, int(size, 16)


def _fold(
    log: pathlib.Path, marker: tuple[int, int], world: tuple[int, int]
) -> list[collections.Counter[str]]:
    """By window between two calls of the marker, the instructions run in each function."""
    world_start, world_size = world
    sizes: dict[str, int] = {}
    translated: int | None = None
    windows: list[collections.Counter[str]] = []
    current: collections.Counter[str] | None = None
    # No function of the firmware is counted before one has been seen to start.
    in_world, caller = True, ""
    with open(log, errors="replace") as lines:
        for line in lines:
            if line.startswith("IN:"):
                translated = 0
            elif _BLOCK.match(line):
                assert translated is not None, "an instruction before the block that holds it"
                translated += 1
            elif line.startswith("Trace"):
                trace = _TRACE.match(line)
                assert trace is not None, f"a trace of another form: {line}"
                host, address, name = trace.groups()
                if translated is not None:
                    sizes[host], translated = translated, None
                pc = int(address, 16)
                if pc == marker[0]:
                    if current is None:
                        current = collections.Counter()
                    else:
                        windows.append(current)
                        current = None
                if world_start <= pc < world_start + world_size:
                    in_world = True
                    continue
                if not _SHARED.match(name):
                    in_world, caller = False, name
                if current is not None and not in_world:
                    current[caller if name == _STACK_CHECK else name] += sizes[host]
    return windows


def _demangle(functions: collections.Counter[str]) -> collections.Counter[str]:
    names = list(functions)
    plain = subprocess.run(
        ["arm-none-eabi-c++filt"],
        input="\n".join(names),
        text=True,
        capture_output=True,
        check=True,
    ).stdout.splitlines()
    result: collections.Counter[str] = collections.Counter()
    for name, readable in zip(names, plain):
        result[readable] += functions[name]
    return result


def _stage_of(function: str) -> str:
    name = function.replace("(anonymous namespace)::", "").split("(")[0]
    for stage, pattern in STAGES:
        if re.search(pattern, name):
            return stage
    return _OTHER


def _report(name: str, burst: Burst, functions: collections.Counter[str], listed: int) -> None:
    stages: collections.Counter[str] = collections.Counter()
    for function, count in functions.items():
        stages[_stage_of(function)] += count
    total = sum(stages.values())
    print(
        f"\n{name}: {burst.frames_per_s} frames a second, {burst.instructions_per_frame} "
        f"instructions a frame by busy time, {total // burst.frames} by the log"
    )
    print("| stage | instructions a frame |\n|---|--:|")
    for stage in [stage for stage, _ in STAGES] + [_OTHER]:
        print(f"| {stage} | {stages[stage] // burst.frames:,} |")
    for function, count in functions.most_common(listed):
        print(f"  {count // burst.frames:6} {_stage_of(function):18} {function[:90]}")


if __name__ == "__main__":
    main()
