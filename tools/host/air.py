"""The device's surroundings over Wi-Fi: access points, and the frames that pass through them."""

from typing import TYPE_CHECKING

from .channels.wifi import Security, Wifi

if TYPE_CHECKING:
    from .device import Device

_RADIO_WPA2 = 2


class Air:
    """The air around one device. A power cut takes its access points with it."""

    def __init__(self, device: "Device") -> None:
        self.device = device

    def add_access_point(
        self, ssid: str, mode: int = 0, rssi_dbm: int = -50, passphrase: str = ""
    ) -> None:
        """Adds one, or changes the one of that name. `mode` is the radio's security value."""
        self.device.command(f"ap add {ssid} {mode} {rssi_dbm} {passphrase}".rstrip())

    def remove_access_point(self, ssid: str) -> None:
        self.device.command(f"ap remove {ssid}")

    def join(self, ssid: str = "home", passphrase: str = "open-sesame") -> Wifi:
        """Puts up an access point and has the device join it. Returns the control channel."""
        self.add_access_point(ssid, _RADIO_WPA2, passphrase=passphrase)
        wifi = Wifi(self.device)
        wifi.connect(ssid, Security.WPA2, passphrase)
        return wifi

    def send(self, frame: bytes) -> None:
        """Sends an Ethernet frame towards the device. It arrives as time passes."""
        self.device.command(f"air {frame.hex()}")

    def receive_all(self) -> list[bytes]:
        """Every frame that has left the radio since the last call."""
        events = self.device.events["air"]
        return [bytes.fromhex(events.popleft()) for _ in range(len(events))]
