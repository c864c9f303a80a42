"""The primitives, in the shapes in which Matter uses them."""

import hashlib
import hmac
import secrets
import struct

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, utils
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

_CURVE = ec.SECP256R1()
_ECDSA = ec.ECDSA(hashes.SHA256())
_PRIME = 2**256 - 2**224 + 2**192 + 2**96 - 1
_ORDER = 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551


Point = tuple[int, int]


def sha256(data: bytes) -> bytes:
    return hashlib.sha256(data).digest()


def mac(key: bytes, data: bytes) -> bytes:
    return hmac.digest(key, data, "sha256")


def kdf(secret: bytes, salt: bytes, info: bytes, size: int = 16) -> bytes:
    return HKDF(hashes.SHA256(), size, salt, info).derive(secret)


def new_key() -> ec.EllipticCurvePrivateKey:
    return ec.generate_private_key(_CURVE)


def point_of(public_key: ec.EllipticCurvePublicKey) -> bytes:
    return public_key.public_bytes(
        serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint
    )


def key_at(point: bytes) -> ec.EllipticCurvePublicKey:
    return ec.EllipticCurvePublicKey.from_encoded_point(_CURVE, point)


def agree(key: ec.EllipticCurvePrivateKey, point: bytes) -> bytes:
    return key.exchange(ec.ECDH(), key_at(point))


def raw_signature(der: bytes) -> bytes:
    return b"".join(half.to_bytes(32, "big") for half in utils.decode_dss_signature(der))


def sign(key: ec.EllipticCurvePrivateKey, data: bytes) -> bytes:
    return raw_signature(key.sign(data, _ECDSA))


def verify(point: bytes, signature: bytes, data: bytes) -> None:
    halves = (int.from_bytes(half, "big") for half in (signature[:32], signature[32:]))
    key_at(point).verify(utils.encode_dss_signature(*halves), data, _ECDSA)


# OpenSSL's bindings offer no arithmetic on points, which SPAKE2+ needs.


def _load(point: bytes) -> Point:
    numbers = key_at(point).public_numbers()
    return numbers.x, numbers.y


def _store(point: Point) -> bytes:
    return b"\4" + b"".join(coordinate.to_bytes(32, "big") for coordinate in point)


def _add(a: Point | None, b: Point) -> Point:
    if a is None:
        return b
    rise, run = (3 * a[0] ** 2 - 3, 2 * a[1]) if a == b else (b[1] - a[1], b[0] - a[0])
    slope = rise * pow(run, -1, _PRIME)
    x = (slope**2 - a[0] - b[0]) % _PRIME
    return x, (slope * (a[0] - x) - a[1]) % _PRIME


def _times(scalar: int, point: Point) -> Point:
    result: Point | None = None
    for bit in reversed(f"{scalar % _ORDER:b}"):
        result = _add(result, point) if bit == "1" else result
        point = _add(point, point)
    assert result is not None, "a multiple of the order, which SPAKE2+ never meets"
    return result


_G = _load(point_of(ec.derive_private_key(1, _CURVE).public_key()))
_M = _load(bytes.fromhex("02886e2f97ace46e55ba9dd7242579f2993b64e16ef3dcab95afd497333d8fa12f"))
_N = _load(bytes.fromhex("03d8bbd6c639c62937b04d997f38c3770719c629d7014d49a24b4f98baa1292b49"))


class Spake2p:
    """The side that knows the passcode."""

    def __init__(self, passcode: int, salt: bytes, iterations: int) -> None:
        seed = hashlib.pbkdf2_hmac("sha256", struct.pack("<I", passcode), salt, iterations, 80)
        self._w0, self._w1 = (int.from_bytes(w, "big") % _ORDER for w in (seed[:40], seed[40:]))
        self._x = 1 + secrets.randbelow(_ORDER - 1)
        self.share = _store(_add(_times(self._x, _G), _times(self._w0, _M)))

    def verifier(self) -> bytes:
        return self._w0.to_bytes(32, "big") + _store(_times(self._w1, _G))

    def finish(self, context: bytes, peer_share: bytes) -> tuple[bytes, bytes, bytes]:
        """Returns the shared secret, our confirmation and the one that the peer should send."""
        unmasked = _add(_load(peer_share), _times(-self._w0, _N))
        z, v = (_store(_times(scalar, unmasked)) for scalar in (self._x, self._w1))
        parts = [context, b"", b"", _store(_M), _store(_N), self.share, peer_share, z, v]
        parts.append(self._w0.to_bytes(32, "big"))
        digest = sha256(b"".join(struct.pack("<Q", len(part)) + part for part in parts))
        keys = kdf(digest[:16], b"", b"ConfirmationKeys", 32)
        return digest[16:], mac(keys[:16], peer_share), mac(keys[16:], self.share)
