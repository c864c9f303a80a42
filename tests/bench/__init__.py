"""Measures the firmware on the M4 board, in device time, and holds each figure to a bound."""

import dataclasses
import math


@dataclasses.dataclass(frozen=True)
class Figure:
    name: str
    value: int
    at_least: float = -math.inf
    at_most: float = math.inf

    def complaint(self) -> str | None:
        """What is wrong with the value, or None."""
        if self.value < self.at_least:
            return f"{self.name} must be at least {self.at_least}"
        if self.value > self.at_most:
            return f"{self.name} must be at most {self.at_most}"
        return None
