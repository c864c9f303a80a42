"""Joins our standard input and output to a shell session, at the pace of the wall clock."""

import contextlib
import os
import re
import select
import sys
import termios
import time
from typing import TYPE_CHECKING, Callable, Iterator

from .channels.shell import CTRL_C, Shell, ends_with_prompt
from .text import plain

if TYPE_CHECKING:
    from .device import Device

_STEP_S = 0.01
_LONGEST_STEP_MS = 100

# How long a command may run before a Ctrl+C that follows it in piped input is typed.
_INTERRUPT_AFTER_MS = 1000

# A command that opens a shell of its own shows the prompt first, and adds its sub-commands only
# once it has brought up what they need.
_NESTED_START_MS = 1000
_MAIN_PROMPT = "917>: "

# After a notification the shell draws its prompt again, and then places the cursor.
_REDRAWN_PROMPT = re.compile(rb">: \x1b\[0K\x1b\[\d+G\Z")


class Terminal:
    """A session on a device that has booted. Its end is the shell's, or that of piped input.

    As time passes it calls `notices` for lines to show besides the shell's own.
    """

    def __init__(self, device: "Device", notices: Callable[[], list[str]] = list) -> None:
        self._device = device
        self._notices = notices
        self._shell = Shell(device)
        self._recent_output = b""
        self._last_step = time.monotonic()
        self._is_nested = False

    def run(self) -> None:
        try:
            if sys.stdin.isatty():
                self._serve_keyboard()
            else:
                self._serve_pipe()
        finally:
            # The last command may have left a colour set, and the cursor in mid-line.
            self._show(b"\x1b[0m\r\n" if sys.stdout.isatty() else b"\r\n")

    def _serve_keyboard(self) -> None:
        with _raw_keyboard():
            self._show(self._shell.spawn())
            while self._shell.is_open and (keys := self._await_input()):
                self._shell.type(keys)

    def _serve_pipe(self) -> None:
        self._show(self._shell.spawn())
        unfinished = b""
        while self._shell.is_open and (chunk := self._await_input()):
            *lines, unfinished = (unfinished + chunk).split(b"\n")
            for line in lines:
                self._enter(line.rstrip(b"\r"))
        if unfinished:
            self._enter(unfinished)
        self._await_prompt()

    def _enter(self, line: bytes) -> None:
        if line.startswith(CTRL_C):
            self._step_for(_INTERRUPT_AFTER_MS)
            self._type(CTRL_C)
            if not (line := line[1:]):
                return
        # A running command may swallow what is typed, so each line waits for its prompt.
        self._await_prompt()
        self._type(line + b"\r")

    def _type(self, keys: bytes) -> None:
        if self._shell.is_open:
            self._recent_output = b""
            self._shell.type(keys)

    def _await_prompt(self) -> None:
        self._step_until(self._is_at_prompt)
        was_nested = self._is_nested
        self._is_nested = not plain(self._recent_output).endswith(_MAIN_PROMPT)
        if self._is_nested and not was_nested:
            self._step_for(_NESTED_START_MS)

    def _is_at_prompt(self) -> bool:
        return ends_with_prompt(self._recent_output) or bool(
            _REDRAWN_PROMPT.search(self._recent_output)
        )

    def _await_input(self) -> bytes:
        """The next bytes of our input, or none if it or the session has ended."""
        self._step_until(lambda: select.select([sys.stdin], [], [], 0)[0])
        return os.read(sys.stdin.fileno(), 1024) if self._shell.is_open else b""

    def _step_for(self, ms: int) -> None:
        until = self._device.now + ms
        self._step_until(lambda: self._device.now >= until)

    def _step_until(self, condition: Callable[[], object]) -> None:
        while self._shell.is_open:
            time.sleep(_STEP_S)
            elapsed_ms = int((time.monotonic() - self._last_step) * 1000)
            self._last_step += elapsed_ms / 1000
            self._device.run(min(elapsed_ms, _LONGEST_STEP_MS))
            self._show(self._shell.read())
            for notice in self._notices():
                self._show_notice(notice)
            if condition():
                return

    def _show_notice(self, notice: str) -> None:
        """Puts a line above the one that is being typed, or keeps it out of piped output."""
        if sys.stdout.isatty():
            unfinished = self._recent_output.rpartition(b"\n")[2]
            self._show(f"\r\x1b[K[Matter] {notice}\r\n".encode() + unfinished)
        else:
            print(f"[Matter] {notice}", file=sys.stderr)

    def _show(self, output: bytes) -> None:
        self._recent_output = (self._recent_output + output)[-256:]
        sys.stdout.buffer.write(output)
        sys.stdout.buffer.flush()


@contextlib.contextmanager
def _raw_keyboard() -> Iterator[None]:
    """Passes each key on as it is pressed. Only the quit key keeps its meaning, as a way out."""
    saved = termios.tcgetattr(sys.stdin)
    iflag, oflag, cflag, lflag, ispeed, ospeed, keys = termios.tcgetattr(sys.stdin)
    iflag &= ~(termios.ICRNL | termios.IXON)
    lflag &= ~(termios.ICANON | termios.ECHO | termios.IEXTEN)
    keys[termios.VINTR] = keys[termios.VSUSP] = b"\0"
    keys[termios.VMIN], keys[termios.VTIME] = 1, 0
    raw = [iflag, oflag, cflag, lflag, ispeed, ospeed, keys]
    try:
        termios.tcsetattr(sys.stdin, termios.TCSANOW, raw)
        yield
    finally:
        termios.tcsetattr(sys.stdin, termios.TCSANOW, saved)
