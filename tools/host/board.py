"""A simulated board as a child process, driven through the line protocol of docs/boards.md."""

import collections
import contextlib
import os
import select
import subprocess
import pathlib
import tempfile
from typing import IO, Callable, TypeVar

from .text import plain

_T = TypeVar("_T")

DEFAULT_TIMEOUT_MS = 5000

# A board that says nothing for this long, by the wall clock, is stuck.
_PATIENCE_S = 120


class BoardError(Exception):
    """The board did not do what was asked of it."""


class Refused(BoardError):
    """The board answered a command with `error`."""


class Halted(BoardError):
    """The processor has stopped. The message is its crash report."""


class Timeout(BoardError):
    """The device time allowed for something ran out."""


class Board:
    """A board that is powered, and stays just before reset until time is first let pass.

    Attributes:
        now: The device time in milliseconds.
        halted: Whether the processor has stopped.
        raw_log: Every byte that has left the log port since power came on.
        events: By name, the arguments of the events that nobody listens to, oldest first.
        pacer: None, or a function that `run` calls before each step with the milliseconds that
            are left. It returns the length of the step, and may send commands.
    """

    def __init__(self, program: str | pathlib.Path, state_dir: str | pathlib.Path) -> None:
        self.program = program
        self.state_dir = pathlib.Path(state_dir)
        self._listeners: dict[str, list[Callable[[str], object]]] = collections.defaultdict(list)
        self._process: subprocess.Popen[bytes] | None = None
        self.pacer: Callable[[int], int] | None = None
        self.listen("log", lambda data: self.raw_log.extend(bytes.fromhex(data)))
        self.power_on()

    def __enter__(self: _T) -> _T:
        return self

    def __exit__(self, *_: object) -> None:
        self.power_off()

    def power_on(self) -> None:
        """Starts afresh, with nothing kept but the state folder and the listeners."""
        self.now = 0
        self.halted = False
        self.raw_log = bytearray()
        self.events: dict[str, collections.deque[str]] = collections.defaultdict(collections.deque)
        self._lines: collections.deque[bytes] = collections.deque()
        self._partial_line = b""
        self._stderr: IO[bytes] = tempfile.TemporaryFile()
        # In a session of its own the board is spared the signals of our terminal.
        self._process = subprocess.Popen(
            [self.program, self.state_dir],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=self._stderr,
            start_new_session=True,
        )

    def power_off(self) -> None:
        """Cuts the power. Raises BoardError if the process failed or a sanitizer spoke."""
        process, self._process = self._process, None
        if process is None:
            return
        try:
            process.communicate(timeout=_PATIENCE_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
        with self._stderr as stderr:
            stderr.seek(0)
            complaints = stderr.read().decode(errors="replace")
        if process.returncode or "Sanitizer" in complaints or "runtime error" in complaints:
            raise BoardError(f"the board ended with status {process.returncode}\n{complaints}")

    def listen(self, event: str, listener: Callable[[str], object]) -> None:
        """Calls `listener` with the arguments of each such event. It must not send commands."""
        self._listeners[event].append(listener)

    def command(self, line: str) -> str:
        """Sends one command and returns what follows its `ok`.

        Raises Halted if the processor stops meanwhile.
        """
        was_halted = self.halted
        # If the process has gone, reading finds out why.
        with contextlib.suppress(BrokenPipeError):
            assert self._process is not None and self._process.stdin is not None
            self._process.stdin.write(line.encode() + b"\n")
            self._process.stdin.flush()
        while (answer := self._read_line()).startswith("!"):
            self._dispatch(answer[1:])
        if self.halted and not was_halted:
            raise Halted(self.crash_report)
        verdict, _, values = answer.partition(" ")
        if verdict != "ok":
            raise Refused(f"{line[:80]}: {answer}")
        return values

    def run(self, ms: int) -> None:
        """Lets device time pass: in one step, unless there is a pacer."""
        while self.pacer and (step := self.pacer(ms)) < ms:
            self.command(f"run {step}")
            ms -= step
        self.now = int(self.command(f"run {ms}"))

    def wait_for(
        self,
        condition: Callable[[], _T | None],
        timeout_ms: int = DEFAULT_TIMEOUT_MS,
        what: object = "a condition",
    ) -> _T:
        """Lets time pass until `condition()` gives something true, and returns that.

        The steps grow with the time waited, so it overshoots by a quarter of that at most.
        """
        start = self.now
        while not (result := condition()):
            if self.halted:
                raise Halted(self.crash_report)
            waited = self.now - start
            if waited >= timeout_ms:
                raise Timeout(f"waited {waited} ms for {what}")
            self.run(min(max(1, waited // 4), timeout_ms - waited))
        return result

    def wait_for_log(self, text: str, timeout_ms: int = DEFAULT_TIMEOUT_MS, times: int = 1) -> None:
        """Waits until the log holds `text` that many times, counted from power-on."""
        self.wait_for(lambda: self.log.count(text) >= times, timeout_ms, f"{text!r} in the log")

    def wait_for_halt(self, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> str:
        """Waits for the processor to stop, and returns the crash report."""
        with contextlib.suppress(Halted):
            self.wait_for(lambda: self.halted, timeout_ms, "the processor to stop")
        return self.crash_report

    @property
    def log(self) -> str:
        """The log since power-on, as plain text."""
        return plain(self.raw_log)

    @property
    def crash_report(self) -> str:
        _, mark, report = self.log.partition("[CRASH]")
        return mark + report or "the processor stopped without a crash report"

    def _dispatch(self, event: str) -> None:
        name, _, arguments = event.partition(" ")
        if name == "halt":
            self.halted = True
        elif name in self._listeners:
            for listener in self._listeners[name]:
                listener(arguments)
        else:
            self.events[name].append(arguments)

    def _read_line(self) -> str:
        process = self._process
        assert process is not None and process.stdout is not None
        output = process.stdout.fileno()
        while not self._lines:
            if not select.select([output], [], [], _PATIENCE_S)[0]:
                process.kill()
                raise BoardError(f"the board has not answered for {_PATIENCE_S} s")
            chunk = os.read(output, 1 << 16)
            if not chunk:
                self.power_off()
                raise BoardError("the board ended in the middle of a command")
            *lines, self._partial_line = (self._partial_line + chunk).split(b"\n")
            self._lines.extend(lines)
        return self._lines.popleft().decode(errors="replace")
