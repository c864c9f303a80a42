"""A device that is provisioned, on Wi-Fi and running its Matter node."""

import typing

from tools.host import Device
from tools.host.air import Air
from tools.host.channels.matter import Matter
from tools.host.channels.shell import Shell
from tools.host.identity import Identity

# Long enough for the node's storage to have saved its key map since its last change.
SAVE_DELAY_MS = 2100


class Node:
    """Attributes:
    host: The host's end of the Matter channel.
    was_on: Whether the light was on when the node last started.
    fabrics_at_start: How many fabrics it had then.
    """

    def __init__(self, device: Device) -> None:
        self.device = device
        self.identity = Identity()
        shell = Shell(device)
        shell.spawn()
        self.identity.provision(shell)
        self.restart()

    def restart(self, *hardware: typing.Any) -> None:
        """Cuts the power, and brings the node back onto the air. The host may give it a hardware
        version and its text."""
        pacer, self.device.pacer = self.device.pacer, None
        self.device.restart()
        self.host = Matter(self.device)
        self.was_on, self.fabrics_at_start = self.host.start(self.identity.declaration, *hardware)
        self.wifi = Air(self.device).join()
        self.device.pacer = pacer
