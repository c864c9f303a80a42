"""A fabric's certificate authority.

OpenSSL builds and signs each certificate as X.509, and the node gets the same fields as TLV. So the
node accepts one only if it rebuilds OpenSSL's encoding byte for byte.
"""

import datetime
import os
import struct
import typing

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec

from . import crypto, tlv

COMMON_NAME, COUNTRY, DOMAIN_COMPONENT = 1, 0x84, 16
NODE_ID, ICAC_ID, ROOT_ID, FABRIC_ID, CAT = 17, 19, 20, 21, 22

_TEXT_ATTRIBUTES = {
    COMMON_NAME: x509.NameOID.COMMON_NAME,
    COUNTRY: x509.NameOID.COUNTRY_NAME,
    DOMAIN_COMPONENT: x509.NameOID.DOMAIN_COMPONENT,
}
_PURPOSES = {1: x509.ExtendedKeyUsageOID.SERVER_AUTH, 2: x509.ExtendedKeyUsageOID.CLIENT_AUTH}
_DIGITAL_SIGNATURE, _SIGN_CERTIFICATES_AND_LISTS = 0x01, 0x60
_EPOCH = datetime.datetime(2000, 1, 1)
_NEVER = datetime.datetime(9999, 12, 31, 23, 59, 59)


class Holder(typing.NamedTuple):
    """A certificate's subject, with its private key if we have that."""

    name: list[tuple[int, typing.Any]]
    point: bytes
    key: ec.EllipticCurvePrivateKey | None
    certificate: bytes = b""


def _x509_name(name: list[tuple[int, typing.Any]]) -> x509.Name:
    def attribute(tag: int, value: typing.Any) -> x509.NameAttribute:
        if tag in _TEXT_ATTRIBUTES:
            return x509.NameAttribute(_TEXT_ATTRIBUTES[tag], value)
        oid = x509.ObjectIdentifier(f"1.3.6.1.4.1.37244.1.{tag - NODE_ID + 1}")
        return x509.NameAttribute(oid, f"{value:0{8 if tag == CAT else 16}X}")

    return x509.Name([attribute(*pair) for pair in name])


def _x509_extension(tag: int, value: typing.Any) -> tuple[x509.ExtensionType, bool]:
    match tag:
        case 1:
            return x509.BasicConstraints(value[1], value.get(2)), True
        case 2:
            return x509.KeyUsage(*(bool(value >> bit & 1) for bit in range(9))), True
        case 3:
            return x509.ExtendedKeyUsage([_PURPOSES[purpose] for purpose in value]), True
        case 4:
            return x509.SubjectKeyIdentifier(value), False
        case 5:
            return x509.AuthorityKeyIdentifier(value, None, None), False
    raise ValueError(f"no such extension: {tag}")


def issue(
    issuer: Holder | None,
    name: list[tuple[int, typing.Any]],
    *,
    point: bytes | None = None,
    is_ca: bool = False,
    path_length: int | None = None,
    purposes: typing.Iterable[int] = (2, 1),
    expiry: int = 0,
) -> Holder:
    """Certifies `point`, or a new key. Without an issuer the certificate signs itself."""
    if point:
        subject = Holder(name, point, None)
    else:
        key = crypto.new_key()
        subject = Holder(name, crypto.point_of(key.public_key()), key)
    issuer = issuer or subject

    extensions: dict[int, typing.Any] = {1: {1: is_ca}}
    if path_length is not None:
        extensions[1][2] = path_length
    extensions[2] = _SIGN_CERTIFICATES_AND_LISTS if is_ca else _DIGITAL_SIGNATURE
    if not is_ca:
        extensions[3] = list(purposes)
    extensions[4], extensions[5] = (crypto.sha256(h.point)[:20] for h in (subject, issuer))

    serial, start = b"\1" + os.urandom(4), 762_566_399  # The last second of 29 February 2024.
    builder = x509.CertificateBuilder(
        issuer_name=_x509_name(issuer.name),
        subject_name=_x509_name(name),
        public_key=crypto.key_at(subject.point),
        serial_number=int.from_bytes(serial, "big"),
        not_valid_before=_EPOCH + datetime.timedelta(seconds=start),
        not_valid_after=_EPOCH + datetime.timedelta(seconds=expiry) if expiry else _NEVER,
    )
    for extension in extensions.items():
        builder = builder.add_extension(*_x509_extension(*extension))
    assert issuer.key, "an issuer signs with its own key"
    signature = crypto.raw_signature(builder.sign(issuer.key, hashes.SHA256()).signature)

    fields = [serial, 1, tlv.Fields(issuer.name), start, expiry, tlv.Fields(name), 1, 1]
    fields += [subject.point, tlv.Fields(extensions.items()), signature]
    return subject._replace(certificate=tlv.encode(dict(enumerate(fields, 1))))


class Authority:
    """A fabric: its root, an intermediate authority if asked for, and its keys."""

    def __init__(
        self,
        fabric_id: int = 0xFAB1,
        intermediate: bool = False,
        root_name: typing.Iterable[tuple[int, typing.Any]] = (),
        **root_options: typing.Any,
    ) -> None:
        self.fabric_id = fabric_id
        self.root = issue(None, [(ROOT_ID, 1), *root_name], is_ca=True, **root_options)
        self.icac = None
        if intermediate:
            self.icac = issue(self.root, [(ICAC_ID, 2), (FABRIC_ID, fabric_id)], is_ca=True)
        self.identity_key = os.urandom(16)

    def node(self, node_id: int, cats: typing.Iterable[int] = (), **options: typing.Any) -> Holder:
        name = [(NODE_ID, node_id), (FABRIC_ID, self.fabric_id), *((CAT, cat) for cat in cats)]
        return issue(self.icac or self.root, name, **options)

    def chain(self, holder: Holder, first_tag: int) -> dict[int, bytes]:
        """The holder's certificate and the intermediate one, as two fields in a row."""
        chain = [holder, self.icac] if self.icac else [holder]
        return {tag: link.certificate for tag, link in enumerate(chain, first_tag)}

    def group_key(self, epoch_key: bytes) -> bytes:
        fabric = struct.pack(">Q", self.fabric_id)
        compressed = crypto.kdf(self.root.point[1:], fabric, b"CompressedFabric", 8)
        return crypto.kdf(epoch_key, compressed, b"GroupKey v1.0")
