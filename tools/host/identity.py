"""A Matter identity for testing, made on the spot and written into a device's key store.

It uses the vendor id that Matter sets aside for tests, and certificates that lead to a root of its
own. The private keys of the issuers are gone as soon as they have signed.
"""

import datetime
import hashlib
import secrets
import struct

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

from .board import BoardError
from .channels.shell import Shell

VENDOR_ID = 0xFFF1
PRODUCT_ID = 0x8001
VENDOR_NAME = "Test Vendor"
PRODUCT_NAME = "QELO Pad"

# The types of the key store's records.
ATTESTATION, SETUP, DEVICE_INFO = 13, 14, 15

_ON_OFF_LIGHT = 0x0100
_PBKDF_ITERATIONS = 1000
_P256_ORDER = 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551
_VENDOR_OID = x509.ObjectIdentifier("1.3.6.1.4.1.37244.2.1")
_PRODUCT_OID = x509.ObjectIdentifier("1.3.6.1.4.1.37244.2.2")


class Identity:
    """All that a factory would give one device.

    Attributes:
        root: The certificate that a controller must trust, in DER.
        declaration: The certification declaration, which the host supplies at each start.
        declaration_signer: The certificate of the key that signed the declaration, in DER.
        records: By type and id, the contents of the key store's records.
    """

    def __init__(self, passcode: int | None = None, discriminator: int | None = None) -> None:
        self.passcode = _random_passcode() if passcode is None else passcode
        self.discriminator = secrets.randbits(12) if discriminator is None else discriminator
        self.serial_number = secrets.token_hex(8).upper()

        root = _Holder("QELO Test Root", VENDOR_ID, path_length=1)
        intermediate = _Holder("QELO Test Intermediate", VENDOR_ID, issuer=root, path_length=0)
        device = _Holder("QELO Test Device", VENDOR_ID, PRODUCT_ID, issuer=intermediate)
        signer = _Holder("QELO Test Declarations")
        self.root = root.certificate
        self.declaration = _signed_data(_declaration(), signer)
        self.declaration_signer = signer.certificate

        salt = secrets.token_bytes(32)
        today = datetime.date.today()
        self.records = {
            (ATTESTATION, 0): device.key.private_numbers().private_value.to_bytes(32, "big"),
            (ATTESTATION, 1): device.certificate,
            (ATTESTATION, 2): intermediate.certificate,
            (SETUP, 0): salt,
            (SETUP, 1): _verifier(self.passcode, salt),
            (SETUP, 2): struct.pack("<I", _PBKDF_ITERATIONS),
            (SETUP, 3): struct.pack("<H", self.discriminator),
            (SETUP, 4): struct.pack("<I", self.passcode),
            (DEVICE_INFO, 0): struct.pack("<H", VENDOR_ID),
            (DEVICE_INFO, 1): struct.pack("<H", PRODUCT_ID),
            (DEVICE_INFO, 2): VENDOR_NAME.encode(),
            (DEVICE_INFO, 3): PRODUCT_NAME.encode(),
            (DEVICE_INFO, 4): b"QP-1",
            (DEVICE_INFO, 5): b"https://example.com/qelo-pad",
            (DEVICE_INFO, 6): b"QELO Pad, simulated",
            (DEVICE_INFO, 7): self.serial_number.encode(),
            (DEVICE_INFO, 8): struct.pack("<HBB", today.year, today.month, today.day),
        }

    def provision(self, shell: Shell) -> None:
        """Writes the records through an open shell session. Restart the device afterwards."""
        for name in self.records:
            self.write_record(shell, name)

    def write_record(self, shell: Shell, name: tuple[int, int]) -> None:
        """Writes the one record of that type and id."""
        (record_type, record_id), data = name, self.records[name]
        wrap = int(name == (ATTESTATION, 0))
        record = f"0 {record_type} {record_id:X} {wrap} {len(data)} {data.hex()}"
        output = shell.run(f"crypto write {record}")
        if "RET: 0" not in output:
            raise BoardError(f"provisioning failed: {' '.join(output.split())}")


class _Holder:
    """A new key with its certificate. It is an authority if it has a path length."""

    def __init__(
        self,
        name: str,
        vendor: int | None = None,
        product: int | None = None,
        *,
        issuer: "_Holder | None" = None,
        path_length: int | None = None,
    ) -> None:
        self.key = ec.generate_private_key(ec.SECP256R1())
        self.key_id = x509.SubjectKeyIdentifier.from_public_key(self.key.public_key())
        attributes = [x509.NameAttribute(x509.NameOID.COMMON_NAME, name)]
        for oid, number in ((_VENDOR_OID, vendor), (_PRODUCT_OID, product)):
            if number is not None:
                attributes.append(x509.NameAttribute(oid, f"{number:04X}"))
        self.name = x509.Name(attributes)
        self.certificate = self._certify(issuer or self, path_length)

    def _certify(self, issuer: "_Holder", path_length: int | None) -> bytes:
        is_authority = path_length is not None
        usage = x509.KeyUsage(
            digital_signature=not is_authority,
            key_cert_sign=is_authority,
            crl_sign=is_authority,
            content_commitment=False,
            key_encipherment=False,
            data_encipherment=False,
            key_agreement=False,
            encipher_only=False,
            decipher_only=False,
        )
        issuer_id = x509.AuthorityKeyIdentifier.from_issuer_subject_key_identifier(issuer.key_id)
        certificate = (
            x509.CertificateBuilder()
            .subject_name(self.name)
            .issuer_name(issuer.name)
            .public_key(self.key.public_key())
            .serial_number(secrets.randbits(62) + 1)
            .not_valid_before(datetime.datetime(2020, 1, 1))
            .not_valid_after(datetime.datetime(9999, 12, 31, 23, 59, 59))
            .add_extension(x509.BasicConstraints(is_authority, path_length), critical=True)
            .add_extension(usage, critical=True)
            .add_extension(self.key_id, critical=False)
            .add_extension(issuer_id, critical=False)
            .sign(issuer.key, hashes.SHA256())
        )
        return certificate.public_bytes(Encoding.DER)


def _random_passcode() -> int:
    """Eight digits, other than those that Matter forbids as too easy."""
    while True:
        passcode = secrets.randbelow(10**8)
        if passcode % 11111111 and passcode not in (12345678, 87654321):
            return passcode


def _verifier(passcode: int, salt: bytes) -> bytes:
    """What SPAKE2+ needs on the device's side: the scalar w0, and the point w1 * G."""
    halves = hashlib.pbkdf2_hmac("sha256", struct.pack("<I", passcode), salt, _PBKDF_ITERATIONS, 80)
    w0, w1 = (int.from_bytes(half, "big") % _P256_ORDER for half in (halves[:40], halves[40:]))
    key = ec.derive_private_key(w1, ec.SECP256R1()).public_key()
    return w0.to_bytes(32, "big") + key.public_bytes(Encoding.X962, PublicFormat.UncompressedPoint)


def _declaration() -> bytes:
    """The declaration's content, in Matter's TLV."""

    def number(tag: int, value: int) -> bytes:
        return struct.pack("<BBB" if value < 256 else "<BBH", 0x24 + (value >= 256), tag, value)

    fields = [
        number(0, 1),  # The version of the format.
        number(1, VENDOR_ID),
        struct.pack("<BBBHB", 0x36, 2, 0x05, PRODUCT_ID, 0x18),  # The list of products.
        number(3, _ON_OFF_LIGHT),
        struct.pack("<BBB19s", 0x2C, 4, 19, b"QEL00000TEST0000-00"),  # The certificate's id.
        number(5, 0),  # The security level.
        number(6, 0),  # Security information.
        number(7, 1),  # The version of this declaration.
        number(8, 0),  # For development and test only.
    ]
    return b"\x15" + b"".join(fields) + b"\x18"


def _signed_data(content: bytes, signer: _Holder) -> bytes:
    """A CMS SignedData that names its signer by key id, and carries no certificates."""

    def der(tag: int, *parts: bytes) -> bytes:
        body = b"".join(parts)
        size = len(body).to_bytes((len(body).bit_length() + 7) // 8, "big")
        return bytes([tag]) + (size if len(body) < 128 else bytes([0x80 | len(size)]) + size) + body

    def oid(encoded: str) -> bytes:
        return der(0x06, bytes.fromhex(encoded))

    sequence, set_of, octets, explicit = 0x30, 0x31, 0x04, 0xA0
    version = der(0x02, b"\x03")
    sha256 = der(sequence, oid("608648016503040201"))
    ecdsa_with_sha256 = der(sequence, oid("2A8648CE3D040302"))
    plain_data, signed_data = oid("2A864886F70D010701"), oid("2A864886F70D010702")

    signature = der(octets, signer.key.sign(content, ec.ECDSA(hashes.SHA256())))
    key_id = der(0x80, signer.key_id.digest)
    body = der(
        sequence,
        version,
        der(set_of, sha256),
        der(sequence, plain_data, der(explicit, der(octets, content))),
        der(set_of, der(sequence, version, key_id, sha256, ecdsa_with_sha256, signature)),
    )
    return der(sequence, signed_data, der(explicit, body))
