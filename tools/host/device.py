"""A board with the host's end of the link attached."""

import pathlib

from .board import Board
from .link import Link


class Device(Board):
    """The device as the host meets it.

    With a `seed` its random numbers repeat from run to run, yet differ at each power-on.
    """

    def __init__(
        self, program: str | pathlib.Path, state_dir: str | pathlib.Path, seed: int | None = None
    ) -> None:
        self._seed = seed
        super().__init__(program, state_dir)
        self.listen("link", lambda data: self.link.feed(bytes.fromhex(data)))
        self.listen("pulse", lambda _: self.link.device_started())

    def power_on(self) -> None:
        super().power_on()
        self.link = Link(self)
        if self._seed is not None:
            self.command(f"seed {self._seed}")
            self._seed += 1

    def command(self, line: str) -> str:
        # The line is shared, so the host sees it fall whoever pulls it: a pulse that we send stands
        # for our own pull and for a glitch alike.
        if line == "pulse":
            self.link.line_fell()
        return super().command(line)

    def run(self, ms: int) -> None:
        """Lets time pass in steps short enough for the host to answer the device's leaders."""
        while True:
            step = min(ms, self.link.keep_in_step())
            super().run(step)
            ms -= step
            if ms <= 0:
                break
        self.link.keep_in_step()

    def boot(self) -> None:
        """Lets the firmware start, synchronises with it and announces every channel."""
        self.link.synchronise()

    def power_cycle(self) -> None:
        """Cuts the power and restores it. Only what is in the state folder survives."""
        self.power_off()
        self.power_on()

    def restart(self) -> None:
        """Cycles the power and boots again."""
        self.power_cycle()
        self.boot()

    def set_pin(self, name: str, *, low: bool) -> None:
        """Drives a board pin such as `gpio_sw_ok`. A closed contact pulls its pin low."""
        self.command(f"pin {name} {'low' if low else 'high'}")

    def led(self) -> tuple[int, ...] | None:
        """The duty counts of red, green and blue, or None while the PWM is off."""
        answer = self.command("led")
        return None if answer == "off" else tuple(map(int, answer.split()))
