"""Where a sweep tries something: at a spread of points, or at every one under QELO_SWEEP=full.

`make sweep` runs the system tests with that setting.
"""

import os

FULL = os.environ.get("QELO_SWEEP") == "full"


def points(first: int, last: int, count: int) -> list[int]:
    """`count` points from `first` to `last`, spread evenly and with both ends, or all of them."""
    if FULL or last - first < count:
        return list(range(first, last + 1))
    return sorted({first + (last - first) * n // (count - 1) for n in range(count)})
