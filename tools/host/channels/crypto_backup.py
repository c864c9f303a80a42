"""Channel 6: the host saves, erases and restores the key store's flash."""

import enum
import struct

from ..frame import ChannelId
from . import Channel

AREA_SIZE = 0x5000
BLOCK_SIZE = 512
MESSAGE = struct.Struct(f"<III{BLOCK_SIZE}s")


class Command(enum.IntEnum):
    READ = 0
    WRITE = 1
    NWP_INIT = 2
    NWP_DEINIT = 3
    WIPE = 4
    ACK = 5
    NACK = 6
    ERROR = 0xFFFFFFFF


class Refused(Exception):
    """The device did not acknowledge a request."""


class CryptoBackup(Channel):
    ID = ChannelId.CRYPTO_BACKUP

    def read(self) -> bytes:
        """The whole area."""
        self._require(Command.READ)
        return b"".join(self._read_block() for _ in range(AREA_SIZE // BLOCK_SIZE))

    def write(self, address: int, data: bytes) -> None:
        """Programs any number of bytes. That can only clear bits."""
        for start in range(0, len(data), BLOCK_SIZE):
            self._require(Command.WRITE, address + start, data[start : start + BLOCK_SIZE])

    def wipe(self) -> None:
        self._require(Command.WIPE)

    def restore(self, area: bytes) -> None:
        """Puts back what `read` gave."""
        self.wipe()
        self.write(0, area)

    def exchange(self, message: bytes) -> Command:
        """Sends a message as it is, and returns the command of the answer."""
        self.send(message)
        return Command(MESSAGE.unpack(self.receive())[0])

    def _require(self, command: Command, address: int = 0, data: bytes = b"") -> None:
        answer = self.exchange(MESSAGE.pack(command, address, len(data), data))
        if answer != Command.ACK:
            raise Refused(f"{command.name} was answered with {answer.name}")

    def _read_block(self) -> bytes:
        *header, data = MESSAGE.unpack(self.receive())
        if header != [Command.READ, 0, BLOCK_SIZE]:
            raise ValueError(f"not a block: {header}")
        return bytes(data)
