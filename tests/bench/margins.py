"""What is left of the heap and of the stacks after everything has run at once."""

import pathlib
import tempfile
from collections.abc import Iterator

import memory
from scenario import Scenario
from tools.host import Device

from . import Figure

_LOAD_MS = 10000


def measure(program: pathlib.Path) -> Iterator[Figure]:
    with tempfile.TemporaryDirectory() as state, Device(program, state, seed=1) as device:
        device.boot()
        scenario = Scenario(device)
        with scenario.load():
            scenario.commission()
        scenario.play(_LOAD_MS)

        heap = memory.least_free_heap(scenario.shell)
        stack = min(thread.stack_unused for thread in memory.threads(scenario.shell))
        main_stack = int(device.command("mainstack"))

    yield Figure("heap_min_free_bytes", heap, at_least=memory.HEAP_MARGIN)
    yield Figure("stack_min_free_bytes", stack, at_least=memory.STACK_MARGIN)
    yield Figure("interrupt_stack_min_free_bytes", main_stack, at_least=memory.STACK_MARGIN)
