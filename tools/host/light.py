"""Puts the device on a network as a Matter light, for a person with a controller."""

import subprocess
from typing import TYPE_CHECKING

from .air import Air
from .board import BoardError
from .channels.matter import FrameType, Matter
from .channels.shell import Shell
from .identity import Identity

if TYPE_CHECKING:
    from .device import Device
    from .tap import Tap


class Light:
    """Takes a device that has just booted, and leaves its node running behind the TAP device."""

    def __init__(self, device: "Device", tap: "Tap") -> None:
        self._matter = Matter(device)
        self._folder = device.state_dir / "matter"
        declaration = self._folder / "declaration.der"
        if not declaration.exists():
            self._provision(device)
        is_on, fabric_count = self._matter.start(declaration.read_bytes())

        _bring_up(tap.name)
        Air(device).join()
        tap.attach(device)

        self._notices = [
            f"The light is {_on_or_off(is_on)}, and reachable through {tap.name}.",
            f"A controller must trust the certificates in {self._folder}.",
        ]
        if fabric_count:
            self._notices.append(f"Fabrics: {fabric_count}")
        else:
            self._matter.request(FrameType.COMMISSION)

    def notices(self) -> list[str]:
        """Lines for the person on what has happened since the last call."""
        notices, self._notices = self._notices, []
        for frame_type, value in self._matter.reports():
            if frame_type == FrameType.SWITCH_STATE:
                notices.append(f"The light is {_on_or_off(value)}.")
            elif frame_type == FrameType.PAIRING_CODES:
                notices.append(f"Pair within 15 minutes: code {value.manual}, QR code {value.qr}")
            elif frame_type == FrameType.COMMISSION_STATUS:
                notices.append(f"Commissioning: {value.name.lower()}")
            elif frame_type == FrameType.FABRIC_COUNT_UPDATE:
                notices.append(f"Fabrics: {value}")
        return notices

    def _provision(self, device: "Device") -> None:
        identity = Identity()
        shell = Shell(device)
        shell.spawn()
        try:
            identity.provision(shell)
        except BoardError as error:
            raise BoardError(f"{error}\nTo start afresh, delete {device.state_dir}.") from error

        self._folder.mkdir(exist_ok=True)
        (self._folder / "root.der").write_bytes(identity.root)
        (self._folder / "declaration-signer.der").write_bytes(identity.declaration_signer)
        # This file comes last, since it marks the device as provisioned.
        (self._folder / "declaration.der").write_bytes(identity.declaration)
        device.restart()


def _bring_up(name: str) -> None:
    """An interface that is up is left alone, so that one made beforehand takes no privileges."""
    if not _ip("link", "show", "dev", name, "up"):
        _ip("link", "set", "dev", name, "up")


def _ip(*arguments: str) -> str:
    result = subprocess.run(["ip", *arguments], capture_output=True, text=True)
    if result.returncode:
        raise OSError(f"ip {' '.join(arguments)}: {result.stderr.strip()}")
    return result.stdout


def _on_or_off(is_on: bool) -> str:
    return "on" if is_on else "off"
