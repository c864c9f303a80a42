"""The object store as it lies in flash, read and written without the firmware's help."""

import pathlib
import struct
import typing
import zlib

_FILE = "data_flash.bin"
_BANK_SIZE = 0x5000
_HEADER_SIZE = 12
_DATA, _DELETION = 0, 2


class Record(typing.NamedTuple):
    key: int
    #: None if the record deletes its key.
    data: bytes | None
    start: int
    end: int


def records(state_dir: pathlib.Path) -> typing.Iterator[Record]:
    """The whole records of the bank in use, oldest first."""
    flash = (state_dir / _FILE).read_bytes()
    banks = [flash[:_BANK_SIZE], flash[_BANK_SIZE:]]
    committed = (bank for bank in banks if bank.startswith(_bank_header(_generation(bank))))
    bank, start = max(committed, key=_generation), _HEADER_SIZE
    while start + _HEADER_SIZE <= _BANK_SIZE:
        header = bank[start : start + _HEADER_SIZE]
        name, crc, size = struct.unpack_from("<IIH", header)
        if header != _record_header(name, crc, size):
            break
        end = start + _HEADER_SIZE + size
        kind, key = divmod(name, 1 << 24)
        if zlib.crc32(data := bank[end - size : end]) == crc:
            yield Record(key, None if kind == _DELETION else data, start, end)
        start = end


def end(state_dir: pathlib.Path) -> int:
    """Where the next record goes."""
    return max((record.end for record in records(state_dir)), default=_HEADER_SIZE)


def read(state_dir: pathlib.Path) -> dict[int, bytes]:
    """The contents of every object, by key."""
    newest = {record.key: record.data for record in records(state_dir)}
    return {key: data for key, data in newest.items() if data is not None}


def write(state_dir: pathlib.Path, objects: dict[int, bytes]) -> None:
    """Replaces the store of a board that is off with one that holds these objects."""
    bank = _bank_header(1)
    for key, data in objects.items():
        bank += _record_header(_DATA << 24 | key, zlib.crc32(data), len(data)) + data
    (state_dir / _FILE).write_bytes(bank.ljust(2 * _BANK_SIZE, b"\xff"))


def _generation(bank: bytes) -> int:
    return int.from_bytes(bank[4:8], "little")


def _bank_header(generation: int) -> bytes:
    fields = struct.pack("<4sI", b"QNVM", generation)
    return fields + struct.pack("<I", zlib.crc32(fields))


def _record_header(name: int, crc: int, size: int) -> bytes:
    fields = struct.pack("<IIH", name, crc, size)
    return fields + struct.pack("<H", zlib.crc32(fields) & 0xFFFF)
