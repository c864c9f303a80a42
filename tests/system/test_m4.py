"""What only the real processor can show, mostly through the image of tests/m4/probe.cpp."""

import re
import subprocess

import pytest

from tools.host.board import Board


@pytest.fixture
def board():
    return "m4"


@pytest.fixture
def probe_image(program):
    return program.parent / "tests" / "m4" / "probe.elf"


@pytest.fixture
def probe(program, probe_image, tmp_path, monkeypatch):
    monkeypatch.setenv("QELO_IMAGE", str(probe_image))
    with Board(program, tmp_path) as board:
        yield board


def binutils(tool, *arguments):
    return subprocess.check_output([f"arm-none-eabi-{tool}", *arguments], text=True)


def test_image_is_hard_float_code_with_its_handlers_in_ram(program):
    image = program.parent / "qelo.elf"
    attributes = binutils("readelf", "-A", image)
    assert "Tag_CPU_arch: v7E-M" in attributes
    assert "Tag_ABI_VFP_args: VFP registers" in attributes

    rows = re.findall(r"^(\w+) \w ([\w:]+)", binutils("nm", "-C", image), re.M)
    address = {name: int(value, 16) for value, name in rows}
    in_ram = (
        "SysTick_Handler",
        "BusFault_Handler",
        "kova_hal_qspi_flash_clk_config",
        "__kova_critical_enter",
        "__kova_critical_exit",
    )
    for name in in_ram:
        assert 0x20000000 <= address[name] < address["__heap_start"], name
    assert address["__main_stack_top"] - address["__main_stack_bottom"] == 512


def test_fpu_registers_survive_preemption(probe):
    probe.command("probe fpu")
    probe.wait_for_log("survived")
    intact, preempted = map(int, re.search(r"intact (\d+) preempted (\d+)", probe.log).groups())
    assert intact == 30
    assert preempted >= 25


def test_kernel_objects_keep_exact_counts_under_preemption(probe):
    probe.command("probe stress")
    probe.wait_for_log("survived")
    counts = re.findall(r"(\w+) (\d+)", probe.log[probe.log.index("replies") :])
    figures = {name: int(value) for name, value in counts}
    exact = ("replies", "handed", "stream", "mutex", "flags", "raised")
    assert [figures[name] for name in exact] == [3000, 400, 50000, 1000, 2000, 1500]
    # What freed each object refilled its memory at once.
    assert figures["reused"] > 2900
    assert figures["refilled"] > 390
    assert figures["lent"] > 0
    assert figures["queued"] == figures["taken"] > 0
    assert figures["released"] == figures["acquired"] > 0


def test_heap_has_its_exact_figures(probe):
    probe.command("probe heap")
    report = probe.wait_for_halt()
    assert "total 156568 blocks 16 16 24\ntook the largest block\n" in probe.log
    assert "[Probe] out of memory" in report
    assert "heap total: 156568" in report


def test_crash_report_has_the_callers_registers(probe, probe_image):
    probe.command("probe registers")
    report = probe.wait_for_halt()
    registers = dict(re.findall(r"\t(r\d+|lr) : (\w+)", report))
    caller = binutils("addr2line", "-f", "-e", probe_image, registers.pop("lr"))

    assert report.startswith("[CRASH][Probe] kova_check failed")
    assert registers == {"r0": "0"} | {f"r{n}": f"{0x100 + n:x}" for n in range(1, 12)}
    assert caller.startswith("crash_with_known_registers\n")
    assert 900 < int(re.search(r"stack watermark: (\d+)", report)[1]) < 1024


@pytest.mark.parametrize(
    "name, diagnosis, report",
    [
        ("interrupt", "", "[ISR TIMER0] From an interrupt"),
        ("null", "", "[ISR MemMgmt] NULL pointer dereference"),
        ("bus", " - precise data access\n -- at 0x70000000\n", "[ISR BusFault] BusFault"),
        ("undefined", "Usage fault\n - undefined instruction\n", "[ISR UsageFault] UsageFault"),
        ("unaligned", "Usage fault\n - unaligned access\n", "[ISR UsageFault] UsageFault"),
        ("log_held", "", "[Probe] Beside a held log"),
        ("masked", "", "[ISR HardFault] HardFault"),
        ("above_band", "", "[ISR TIMER0] FreeRTOS Assert"),
        ("nmi", "", "[ISR NMI] NMIHandler"),
        ("recursion", "", "[Probe] Stack overflow"),
        ("leap", "", "[Probe] Stack overflow"),
        ("frame", "", "] Stack overflow"),
        ("main_stack", "", "[ISR MemMgmt] MPU fault, possibly stack overflow"),
        ("return", "", "[Plain] You are doing it wrong"),
        ("abort", "", "[Probe] AbortHandler"),
        ("assert", "", "[Probe] kova_get_tick() > 1000"),
        ("write", "", "[Probe] write_r()"),
    ],
)
def test_stops_with_a_report(probe, name, diagnosis, report):
    probe.command(f"probe {name}")
    assert report in probe.wait_for_halt().splitlines()[0]
    assert diagnosis in probe.log
    assert probe.log.count("[CRASH]") == 1
    assert "survived" not in probe.log
