"""Turns what the device writes for a terminal into plain text."""

import re

_CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\r")


def plain(output: bytes) -> str:
    """The bytes as text, without escape sequences and carriage returns."""
    return _CONTROL.sub("", output.decode(errors="replace"))
