"""Channel 4: a session of the device's command shell."""

import enum
import re
from typing import TYPE_CHECKING

from ..board import DEFAULT_TIMEOUT_MS
from ..frame import ChannelId
from ..text import plain
from . import Channel

if TYPE_CHECKING:
    from ..device import Device

MAX_PAYLOAD_SIZE = 63
CTRL_C = b"\x03"

# The prompt of the main shell or of a nested one, with nothing typed after it.
_PROMPT = re.compile(rb"\r\n[\w ]*>: \Z")


class MessageType(enum.IntEnum):
    SPAWN = 0
    DISCONNECT = 1
    DATA = 2


class Shell(Channel):
    """A terminal on the shell. `read` gives the bytes as they came, the others plain text."""

    ID = ChannelId.CLI

    def __init__(self, device: "Device") -> None:
        super().__init__(device)
        self._unread = bytearray()
        self._is_open = False

    @property
    def is_open(self) -> bool:
        """Whether a session has been spawned that the device has not yet ended."""
        self._collect()
        return self._is_open

    def spawn(self) -> bytes:
        """Opens a session and waits for its prompt. Returns the bytes up to and with the prompt."""
        self.read()
        self._send_message(MessageType.SPAWN)
        self._is_open = True
        self.device.wait_for(lambda: ends_with_prompt(self._collect()), what="the first prompt")
        return self.read()

    def disconnect(self) -> None:
        """Ends the session and waits until the device has done so too."""
        self._send_message(MessageType.DISCONNECT)
        self.device.wait_for(lambda: not self.is_open, what="the session to end")

    def type(self, keys: str | bytes) -> None:
        """Queues keystrokes, given as text or as bytes. Enter is a carriage return."""
        data = keys.encode() if isinstance(keys, str) else keys
        for start in range(0, len(data), MAX_PAYLOAD_SIZE):
            self._send_message(MessageType.DATA, data[start : start + MAX_PAYLOAD_SIZE])

    def read(self) -> bytes:
        """Takes the bytes that have arrived, without waiting."""
        output = bytes(self._collect())
        self._unread.clear()
        return output

    def read_until(self, text: str, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> str:
        """Waits for `text`, and takes the output up to and with it."""
        wanted = text.encode()
        self.device.wait_for(lambda: wanted in self._collect(), timeout_ms, repr(text))
        output, _, self._unread = self._unread.partition(wanted)
        return plain(output + wanted)

    def read_to_prompt(self, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> str:
        """Waits for a prompt, and takes the output before it."""
        self.device.wait_for(lambda: ends_with_prompt(self._collect()), timeout_ms, "a prompt")
        return plain(_PROMPT.sub(b"", self.read()))

    def run(self, line: str, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> str:
        """Enters a line and returns what is printed between its echo and the next prompt."""
        self.read()
        self.type(line + "\r")
        return self.read_to_prompt(timeout_ms).partition("\n")[2]

    def _send_message(self, message_type: MessageType, payload: bytes = b"") -> None:
        self.send(bytes([message_type << 6 | len(payload)]) + payload)

    def _collect(self) -> bytearray:
        for message in self.receive_all():
            message_type, size = divmod(message[0], 1 << 6)
            if message_type == MessageType.DATA and size == len(message) - 1:
                self._unread += message[1:]
            elif message_type == MessageType.DISCONNECT and len(message) == 1:
                self._is_open = False
            else:
                raise ValueError(f"unknown shell message: {message.hex()}")
        return self._unread


def ends_with_prompt(output: bytes | bytearray) -> bool:
    """Whether the shell that printed these bytes is waiting for a line."""
    return _PROMPT.search(output[-80:]) is not None
