"""The key store as the factory sees it: through the `crypto` command, and as bytes of flash."""

import re
import struct
import zlib

from tools.host.channels.shell import Shell

MAIN, USER = 0, 1
AES_128, HMAC_SHA256 = 0, 4
PRIVATE_224, PRIVATE, PUBLIC_224, PUBLIC, CSR, CERTIFICATE = range(7, 13)
WRAP = 1
HEADER_SIZE = 28
CAPACITY = 996


def record(key_type: int, key_id: int, data: bytes, flags: int = 0) -> bytes:
    """A record as it lies in flash."""
    fields = struct.pack("<HIII", len(data), key_type, flags, key_id)
    header = b"LVRT\xff\xff" + fields + b"\xff" * 4
    return header + struct.pack("<I", zlib.crc32(header + data.ljust(CAPACITY, b"\0"))) + data


class KeyStore:
    def __init__(self, shell: Shell) -> None:
        self.shell = shell

    def run(self, arguments: str, *, succeeds: bool = True) -> str:
        """Runs a sub-command, checks its result line, and returns its output."""
        output = self.shell.run(f"crypto {arguments}")
        assert output.split()[-2:] == ["RET:", "0" if succeeds else "1"], output
        return output

    def refused(self, arguments: str) -> str:
        return self.run(arguments, succeeds=False)

    def write(
        self,
        key_type: int,
        key_id: int,
        data: bytes,
        flags: int = 0,
        partition: int = MAIN,
        succeeds: bool = True,
    ) -> str:
        fields = f"{partition} {key_type} {key_id:x} {flags:x} {len(data)} {data.hex()}"
        return self.run(f"write {fields}", succeeds=succeeds)

    def read(self, key_type: int, key_id: int, partition: int = MAIN) -> bytes:
        return dumped_bytes(self.run(f"read {partition} {key_type} {key_id:x}"))

    def list(self, partition: int = MAIN) -> list[tuple[int, int]]:
        """The type and id of each record."""
        rows = re.findall(r"key:\s+\d\s+(\d+)\s+(\w+)", self.run(f"list {partition}"))
        return [(int(key_type), int(key_id, 16)) for key_type, key_id in rows]


def dumped_bytes(output: str) -> bytes:
    return bytes.fromhex("".join(re.findall(r"^[0-9a-f]{8}: (.*)", output, re.MULTILINE)))
