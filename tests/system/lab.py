"""An operator at the radio laboratory's commands."""

import re

from tools.host.channels.shell import Shell
from tools.host.text import plain


class Lab:
    def __init__(self, shell: Shell) -> None:
        self.shell = shell
        self.device = shell.device

    def free_radio(self) -> None:
        assert self.run("wifi_cli_test wifi_deinit") == ""

    def enter(self, command: str) -> list[str]:
        """Enters a command, and returns the notifications of its first second."""
        self.shell.read()
        self.shell.type(command + "\r")
        return self.watch(1000)

    def leave(self) -> None:
        self.shell.type("exit\r")
        self.shell.read_until("917>: ")

    def run(self, line: str, timeout_ms: int = 5000) -> str:
        """What a sub-command prints. Notifications that follow it are left for `watch`."""
        self.shell.read()
        self.shell.type(line + "\r")
        output = self.shell.read_until(">: ", timeout_ms)
        return output.partition("\n")[2].rpartition("\n")[0].strip()

    def converse(self, *exchanges: tuple[str, str]) -> None:
        for line, answer in exchanges:
            assert self.run(line) == answer, line

    def watch(self, ms: int) -> list[str]:
        """Lets time pass, and takes the lines of the notifications so far."""
        self.device.run(ms)
        return re.findall(r"\[\w+\] (.*)", plain(self.shell.read()))

    def actions(self) -> list[str]:
        """Takes what the radio has been told to do."""
        events = self.device.events["lab"]
        return [events.popleft() for _ in range(len(events))]

    def fail(self, function: str, times: int = 1) -> None:
        self.device.command(f"fail {function} 0xAB {times}")

    @property
    def radio(self) -> str:
        return self.device.command("radio")
