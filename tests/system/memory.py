"""The heap and the threads' stacks, as the shell reports them."""

import re
import typing

from tools.host import Device
from tools.host.channels.shell import Shell

_ROW = re.compile(r"^(\S+) +(\S+) +\w+ +(\d+) +0x\w{8} +(\d+) +(\d+) ", re.MULTILINE)

# What the firmware must leave unused on the M4, whatever it is asked to do.
HEAP_MARGIN = 32768
STACK_MARGIN = 64
# What the Matter node must leave of its own stack.
MATTER_STACK_MARGIN = 1024


class Thread(typing.NamedTuple):
    app_id: str
    name: str
    priority: int
    stack: int
    stack_unused: int


def threads(shell: Shell) -> list[Thread]:
    """Every thread that is alive, the command's own included."""
    output = shell.run("top 0")
    rows = _ROW.findall(output)
    assert f"Threads: {len(rows)}," in output
    return [Thread(app_id, name, *map(int, numbers)) for app_id, name, *numbers in rows]


def unused_stacks(shell: Shell) -> dict[str, int]:
    """The bytes that each thread has never used, by its name."""
    return {thread.name: thread.stack_unused for thread in threads(shell)}


def free_heap(shell: Shell) -> int:
    return _figure(r"Free heap size: (\d+)", shell.run("free"))


def least_free_heap(shell: Shell) -> int:
    """The lowest that the free heap has been since power-on."""
    return _figure(r"Minimum heap size: (\d+)", shell.run("free"))


def _figure(pattern: str, output: str) -> int:
    found = re.search(pattern, output)
    assert found, output
    return int(found[1])


def check_matter_room(device: Device) -> None:
    """That the Matter node has left enough of its stack, and all together enough of the heap."""
    shell = Shell(device)
    shell.spawn()
    assert unused_stacks(shell)["MatterSrv"] >= MATTER_STACK_MARGIN
    assert least_free_heap(shell) >= HEAP_MARGIN
