"""Matter's TLV. A dict is a structure, a list an array, and every integer is unsigned."""

import typing
from collections.abc import Iterable

_UNSIGNED, _FALSE, _TRUE, _TEXT, _BYTES = 0x04, 0x08, 0x09, 0x0C, 0x10
_NULL, _STRUCT, _ARRAY, _LIST, _END = 0x14, 0x15, 0x16, 0x17, 0x18
_CONTEXT_TAG = 0x20


class Fields(list[tuple[typing.Any, typing.Any]]):
    """A TLV list, as pairs of tag and value. It is decoded as a dict."""


def encode(value: typing.Any, tag: int | None = None) -> bytes:
    def head(kind: int) -> bytes:
        return bytes([kind]) if tag is None else bytes([_CONTEXT_TAG | kind, tag])

    def number(kind: int, n: int) -> bytes:
        width = next(width for width in range(4) if n < 1 << (8 << width))
        return head(kind | width) + n.to_bytes(1 << width, "little")

    def container(kind: int, members: Iterable[tuple[typing.Any, typing.Any]]) -> bytes:
        return head(kind) + b"".join(encode(member, key) for key, member in members) + bytes([_END])

    match value:
        case None:
            return head(_NULL)
        case bool():
            return head(_TRUE if value else _FALSE)
        case int():
            return number(_UNSIGNED, value)
        case str():
            return number(_TEXT, len(value.encode())) + value.encode()
        case bytes():
            return number(_BYTES, len(value)) + value
        case dict():
            return container(_STRUCT, value.items())
        case Fields():
            return container(_LIST, value)
        case list():
            return container(_ARRAY, ((None, item) for item in value))
    raise TypeError(value)


def decode(data: bytes) -> typing.Any:
    _, value, rest = _take(bytes(data))
    assert not rest, "bytes follow the element"
    return value


def _take(data: bytes) -> tuple[int | None, typing.Any, bytes]:
    kind = data[0] & 0x1F
    tag, data = (data[1], data[2:]) if data[0] & _CONTEXT_TAG else (None, data[1:])
    if kind in (_FALSE, _TRUE, _NULL):
        return tag, None if kind == _NULL else kind == _TRUE, data
    if kind >= _STRUCT:
        members: list[tuple[int | None, typing.Any]] = []
        while data[0] != _END:
            key, member, data = _take(data)
            members.append((key, member))
        return tag, [member for _, member in members] if kind == _ARRAY else dict(members), data[1:]

    width = 1 << (kind & 3)
    n, data = int.from_bytes(data[:width], "little"), data[width:]
    if kind < _TEXT:
        return tag, n, data
    return tag, data[:n].decode() if kind < _BYTES else data[:n], data[n:]
