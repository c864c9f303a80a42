"""tools/check-ram-code on small images, each with one way, or none, out of the code that must stay
in RAM."""

import pathlib
import subprocess

import pytest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-ram-code"

# The M4 image's layout, in short: code that runs in place in the flash, and code copied to RAM
# whose first part must reach nothing in the flash.
LINKER_SCRIPT = """
MEMORY {
    FLASH (rx) : ORIGIN = 0x00100000, LENGTH = 64K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 64K
}
SECTIONS {
    .text : { *(.text*) *(.rodata*) } > FLASH
    .ram_code : {
        __ram_only_code_start = .;
        *(.ram_code.only)
        __ram_only_code_end = .;
        *(.ram_code*)
    } > RAM AT > FLASH
    .data : { *(.data*) } > RAM AT > FLASH
    .bss : { *(.bss*) } > RAM
}
"""

COMPILE = ["arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-Os", "-ffreestanding", "-nostdlib"]

PRELUDE = """
#define ONLY __attribute__((section(".ram_code.only"), noinline))
#define RAM __attribute__((section(".ram_code"), noinline))
__attribute__((noinline)) void in_flash(void) { __asm__ volatile(""); }
const unsigned char table[4] = {1, 2, 3, 4};
volatile int counter;
void (*volatile slot)(void);
"""

# The routine `root` must stay in RAM; what the check says of each, or None if it passes.
CASES = {
    "in ram": (
        "RAM void helper(void) { counter++; }\n"
        "ONLY void root(void) { helper(); slot = helper; counter++; }",
        None,
    ),
    "call": ("ONLY void root(void) { in_flash(); counter++; }", "calls in_flash"),
    "tail call": ("ONLY void root(void) { counter++; in_flash(); }", "branches to in_flash"),
    "call through a register": (
        "ONLY void root(void) { slot(); counter++; }",
        "cannot be followed",
    ),
    "constant": ("ONLY void root(void) { counter = table[counter & 3]; }", "refers to table"),
    "handed over": (
        "RAM void helper(void) { in_flash(); counter++; }\n"
        "ONLY void root(void) { slot = helper; }",
        "calls in_flash",
    ),
}


@pytest.fixture
def board():
    return "m4"


def image(folder, body):
    source, script, elf = folder / "image.c", folder / "image.ld", folder / "image.elf"
    source.write_text(PRELUDE + body + "\nvoid _start(void) { root(); }\n")
    script.write_text(LINKER_SCRIPT)
    subprocess.run([*COMPILE, "-T", script, "-o", elf, source], check=True)
    return elf


@pytest.mark.parametrize("case", CASES)
def test_the_ram_code_check_finds_each_way_into_the_flash(tmp_path, case):
    body, finding = CASES[case]
    result = subprocess.run([CHECK, image(tmp_path, body)], capture_output=True, text=True)
    if finding is None:
        assert (result.returncode, result.stderr) == (0, "")
    else:
        assert result.returncode != 0
        assert finding in result.stderr.splitlines()[0], result.stderr
