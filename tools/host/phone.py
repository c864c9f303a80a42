"""The device's surroundings over Bluetooth LE: its advertising, and the phones that answer it."""

from typing import TYPE_CHECKING

from .board import DEFAULT_TIMEOUT_MS

if TYPE_CHECKING:
    from .device import Device


def advertising(device: "Device") -> tuple[str, bytes] | None:
    """None while the device is silent, or else "open" or "bonded", and the advertising data."""
    audience, _, data = device.command("adv").partition(" ")
    return None if audience == "off" else (audience, bytes.fromhex(data))


class Phone:
    """One of the phones 0 to 9. It stays usable across restarts, and keeps its keys.

    Each action waits for its end, and returns whether it was done or refused.
    """

    def __init__(self, device: "Device", number: int = 1) -> None:
        self.device = device
        self.number = number
        self.address = f"4A:50:48:4F:4E:{number:02X}"

    def connect(self) -> bool:
        return self.do("connect")

    def disconnect(self) -> bool:
        """Leaves at once, and abandons whatever it has begun or queued."""
        self.begin("disconnect")
        return self.outcome("disconnect")

    def pair(self) -> bool:
        return self.do("pair")

    def encrypt(self) -> bool:
        return self.do("encrypt")

    def subscribe(self, uuid: str) -> bool:
        return self.do("subscribe", uuid)

    def write(self, uuid: str, data: bytes) -> bool:
        return self.do("write", uuid, data.hex())

    def read(self, uuid: str) -> bytes | None:
        """The value, or None if it is refused."""
        return self.values(uuid)[-1] if self.do("read", uuid) else None

    def services(self) -> list[str]:
        """The UUIDs of the device's services."""
        self.do("services")
        return self._take("service")

    def do(self, verb: str, *arguments: object) -> bool:
        self.begin(verb, *arguments)
        return self.outcome(verb)

    def refusal(self, verb: str, *arguments: object) -> int | None:
        """Does the action, and returns None if it is done, or else the ATT error that refuses it,
        0 if there is none."""
        self.begin(verb, *arguments)

        def ends() -> list[int | None]:
            return [None for _ in self._take(f"done {verb}")] + [
                int(error or "0", 16) for error in self._take(f"refused {verb}")
            ]

        (end,) = self.device.wait_for(ends, DEFAULT_TIMEOUT_MS, f"a phone's {verb}")
        return end

    def begin(self, verb: str, *arguments: object) -> None:
        """Queues an action, without letting time pass."""
        self.device.command(" ".join(map(str, ["phone", self.number, verb, *arguments])))

    def outcome(self, verb: str, timeout_ms: int = DEFAULT_TIMEOUT_MS) -> bool:
        """Waits for the end of the one action of that kind that has been begun."""
        (done,) = self.device.wait_for(lambda: self.outcomes(verb), timeout_ms, f"a phone's {verb}")
        return done

    def outcomes(self, verb: str) -> list[bool]:
        """Takes the ends of such actions so far: first True for each one done, then False."""
        return [True for _ in self._take(f"done {verb}")] + [
            False for _ in self._take(f"refused {verb}")
        ]

    def values(self, uuid: str) -> list[bytes]:
        """Takes every value that has come from that characteristic, without waiting."""
        return [bytes.fromhex(value) for value in self._take(f"value {uuid}")]

    def was_dropped(self) -> bool:
        """Whether a connection has ended against its wish since the last call."""
        return bool(self._take("dropped"))

    def _take(self, words: str) -> list[str]:
        """Removes this phone's events that start with these words, and returns their rest."""
        events = self.device.events["phone"]
        start = f"{self.number} {words} "
        taken = [event for event in events if f"{event} ".startswith(start)]
        for event in taken:
            events.remove(event)
        return [event[len(start) :] for event in taken]
