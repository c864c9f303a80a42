"""Provisioning, signing and backup, with OpenSSL as the judge of keys, signatures and requests."""

import random
import struct

import pytest
from cryptography import x509
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from key_store import (
    AES_128,
    CAPACITY,
    CERTIFICATE,
    CSR,
    HEADER_SIZE,
    HMAC_SHA256,
    PRIVATE,
    PRIVATE_224,
    PUBLIC,
    PUBLIC_224,
    USER,
    WRAP,
    KeyStore,
    dumped_bytes,
    record,
)
from sweep import points

from tools.host import Device
from tools.host.channels import tls_crypto
from tools.host.channels.crypto_backup import AREA_SIZE, MESSAGE, Command, CryptoBackup
from tools.host.channels.tls_crypto import ERROR_MESSAGE, MessageType, TlsCrypto

SCALAR = bytes(range(1, 33))
SCALAR_KEY = ec.derive_private_key(int.from_bytes(SCALAR, "big"), ec.SECP256R1()).public_key()
ERASED = b"\xff" * AREA_SIZE
ID_END = 20  # The bytes of a header up to and with its id.


@pytest.fixture
def keys(shell):
    return KeyStore(shell)


@pytest.fixture
def tls(device):
    return TlsCrypto(device)


@pytest.fixture
def backup(device):
    return CryptoBackup(device)


def noise(size):
    return random.Random(size).randbytes(size)


def stored_public_key(keys, key_id):
    return ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), keys.read(PUBLIC, key_id))


def assert_signs(tls, slot, public_key, data=b"client hello"):
    public_key.verify(tls.sign(slot, data), data, ec.ECDSA(hashes.SHA256()))


def test_a_generated_request_and_its_key_pass_an_outside_check(keys, tls):
    assert "write SUCCESS" in keys.run("gen_csr 0 10 0 CN=QELO Pad 42, O=QELO")
    assert keys.list() == [(PUBLIC, 0x10), (CSR, 0x10), (PRIVATE, 0x10)]
    assert "key_flags: 0x00000001" in keys.run("read 0 8 10")

    request = x509.load_der_x509_csr(keys.read(CSR, 0x10))
    public_key = stored_public_key(keys, 0x10)
    assert request.is_signature_valid
    assert request.subject.rfc4514_string() == "O=QELO,CN=QELO Pad 42"
    assert request.public_key().public_numbers() == public_key.public_numbers()
    for size in (0, 32, tls_crypto.MAX_DATA_SIZE):
        assert_signs(tls, 0, public_key, noise(size))

    assert "Using default subject name: CN=Default Subject" in keys.run("gen_csr 1 1 0")
    assert b"Default Country" in keys.read(CSR, 1, USER)


def test_gen_makes_each_kind_of_key(keys):
    plain_sizes = (16, 24, 32, 20, 32, 48, 64, 28, 32)
    for key_type, size in enumerate(plain_sizes):
        keys.run(f"gen 0 {key_type} 1 0")
        keys.run(f"gen 0 {key_type} 2 81")
        assert len(keys.read(key_type, 1)) == size
        assert len(keys.read(key_type, 2)) == -(-size // 16) * 16
    assert "key_flags: 0x00000080" in keys.run(f"read 0 {PUBLIC_224} 2")

    for private, public, curve in [
        (PRIVATE_224, PUBLIC_224, ec.SECP224R1()),
        (PRIVATE, PUBLIC, ec.SECP256R1()),
    ]:
        derived = ec.derive_private_key(int.from_bytes(keys.read(private, 1), "big"), curve)
        stored = ec.EllipticCurvePublicKey.from_encoded_point(curve, keys.read(public, 1))
        assert derived.public_key().public_numbers() == stored.public_numbers()


def test_a_refused_key_pair_stores_nothing(keys, backup, device):
    # The user partition keeps room for a public key and a request, but not for the private key.
    backup.write(0, record(PRIVATE, 1, SCALAR) + record(CSR, 2, b"taken"))
    backup.write(0x4000, b"".join(record(CERTIFICATE, n, bytes(918)) for n in range(4)))
    before = backup.read()
    long_subject = ",".join(f"{name}={'x' * 200}" for name in ("CN", "O", "OU", "L"))

    for arguments, error in [
        ("gen 0 8 1 0", "private key\nKey 0:8:1 write ERROR: Duplicate key"),
        ("gen_csr 0 1 0 CN=a", "private key\nKey 0:8:1 write ERROR: Duplicate key"),
        ("gen_csr 0 2 0 CN=a", "CSR\nKey 0:8:2 write ERROR: Duplicate key"),
        ("gen_csr 0 3 0 no such attribute", "Failed to generate CSR"),
        (f"gen_csr 0 3 0 {long_subject}", "Failed to generate CSR"),
        ("gen_csr 0 3 1 CN=a", "Flag bit 0 must be clear"),
        ("gen_csr 1 3 0 CN=a", "Storage full"),
        ("gen 0 9 3 0", "Unsupported key type: 9"),
    ]:
        assert error in keys.refused(arguments), arguments
    device.command("fail sl_si91x_trng_entropy 1")
    assert "Failed to generate random buffer:: 1" in keys.refused("gen 0 8 3 0")
    assert backup.read() == before

    keys.write(CERTIFICATE, 9, bytes(160), partition=USER)
    assert "private key\nKey 1:8:3 write ERROR: Storage full" in keys.refused("gen 1 8 3 0")
    assert (PUBLIC, 3) not in keys.list(USER)


def test_records_lie_in_flash_as_the_format_says(keys, backup):
    records = [
        (CERTIFICATE, 0xFFFFFFFF, noise(CAPACITY), 2),
        (99, 1, b"", 0),
        (AES_128, 1, noise(16), 0),
    ]
    for key_type, key_id, data, flags in records:
        keys.write(key_type, key_id, data, flags)
        assert keys.read(key_type, key_id) == data
    keys.write(AES_128, 1, b"user", partition=USER)
    assert "Key 0:0:1 write ERROR: Duplicate key" in keys.refused("write 0 0 1 0 1 00")
    assert "Key 0:0:2 read ERROR: Key not found" in keys.refused("read 0 0 2")

    main = b"".join(record(*fields) for fields in records).ljust(0x4000, b"\xff")
    user = record(AES_128, 1, b"user").ljust(0x1000, b"\xff")
    assert dumped_bytes(keys.run("dump")) == backup.read() == main + user

    keys.run("wipe 0")
    assert backup.read() == ERASED[:0x4000] + user
    keys.run("wipe 1")
    assert keys.list(USER) == []


def test_a_record_never_reaches_the_last_byte_of_its_partition(keys, backup):
    backup.write(0, b"".join(record(CERTIFICATE, n, bytes(CAPACITY)) for n in range(15)))
    keys.write(CERTIFICATE, 15, bytes(CAPACITY - HEADER_SIZE - 21))

    # There is room for 20 bytes, which would grow past the partition by being wrapped.
    assert "Storage full" in keys.write(HMAC_SHA256, 1, noise(20), WRAP, succeeds=False)
    assert "Storage full" in keys.write(HMAC_SHA256, 1, noise(21), succeeds=False)
    keys.write(HMAC_SHA256, 1, noise(20))
    assert len(keys.list()) == 17
    assert "Key not found" in keys.refused("read 0 0 0")
    assert backup.read()[0x3FFE:] == noise(20)[-1:] + ERASED[0x3FFF:]


def test_bad_arguments_get_the_usage_and_change_nothing(keys, shell, backup):
    for line in ("crypto", "crypto dumps"):
        assert "Cmd list:" in (output := shell.run(line)) and "RET" not in output
    partition_usage = "<partition> 0-partition_main"
    for arguments, usage in [
        ("wipe", partition_usage),
        ("wipe 2", partition_usage),
        ("wipe 256", partition_usage),
        ("list -1", partition_usage),
        ("list", "crypto list <partition> List keys"),
        ("read 0 8", "crypto read <partition> <type> <id: in HEX> Read"),
        ("gen 0 8 100000000 0", "crypto gen <partition> <type>"),
        ("gen_csr 0 1", "crypto gen_csr <partition> <id"),
        ("write 0 8 1 0 2 abc", "<data: in byte>"),
        ("write 0 8 1 0 2 abzz", "<data: in byte>"),
        ("write 0 8 1 0 65536 00", "<data: in byte>"),
        ("write 0 8 1 0 997 00", "<size> of range"),
        ("write 0 8 1 1 993 " + "00" * 993, "<size> of range"),
        ("write 0 6 1 1 897 " + "00" * 897, "<size> of range"),
    ]:
        assert usage in keys.refused(arguments), arguments
    assert backup.read() == ERASED
    keys.write(AES_128, 1, b"", WRAP)


def test_a_damaged_store_gives_errors(keys, backup, tls):
    good = record(PRIVATE, 0x10, SCALAR)
    # Only a record whose data fails its check code can be passed, and it then holds no id.
    for area, read_error, passable in [
        (b"\x00" + good[1:], "Fail", False),
        (good[:6] + struct.pack("<H", CAPACITY + 1) + good[8:], "Fail", False),
        (good[:6] + b"\xfe\xff" + good[8:], "Fail", False),
        (b"LVR\x00", "Fail", False),
        (good[:-1] + b"\x00", "CRC error", True),
    ]:
        backup.restore(area)
        assert f"read ERROR: {read_error}" in keys.refused("read 0 8 10")
        keys.run("list 0", succeeds=passable)
        assert tls.sign(0, b"data") is None
        keys.write(PRIVATE, 0x10, SCALAR, succeeds=passable)
        if passable:
            assert_signs(tls, 0, SCALAR_KEY)

    backup.restore(ERASED[:40] + b"\x00")
    assert "write ERROR: Fail" in keys.write(PRIVATE, 0x10, SCALAR, succeeds=False)


def test_a_write_cut_short_at_any_byte_spares_the_store(keys, shell, device, tls, board):
    first = record(PRIVATE, 0x10, SCALAR)
    certificate = noise(200)
    flash = device.state_dir / "common_flash.bin"

    def restart():
        device.restart()
        shell.spawn()
        device.run(3000)  # What the services store after booting would count towards a cut.

    def cut_short(key_id, cut):
        device.command(f"cut {cut}")
        shell.type(f"crypto write 0 8 {key_id:x} 0 32 {SCALAR.hex()}\r")
        device.wait_for_halt()
        restart()

    def assert_intact(torn_id, cut):
        assert keys.read(PRIVATE, 0x10) == SCALAR
        # A torn record is not found until its id is whole, and is damaged until its data is.
        if cut < ID_END:
            assert "read ERROR: Key not found" in keys.refused(f"read 0 8 {torn_id:x}")
        elif cut < len(first):
            assert "read ERROR: CRC error" in keys.refused(f"read 0 8 {torn_id:x}")
        else:
            assert keys.read(PRIVATE, torn_id) == SCALAR

    def retry(key_id, cut):
        # A write whose record is whole has been done, whatever the cut took after it.
        if cut < len(first):
            keys.write(PRIVATE, key_id, SCALAR)
        else:
            assert "Duplicate key" in keys.write(PRIVATE, key_id, SCALAR, succeeds=False)
        assert keys.read(PRIVATE, key_id) == SCALAR

    keys.write(PRIVATE, 0x10, SCALAR)
    device.power_off()
    saved = flash.read_bytes()
    for cut in points(1, len(first), len(first) if board == "linux" else 10):
        print(f"Cutting the power after {cut} bytes")
        device.power_off()
        flash.write_bytes(saved)
        restart()

        cut_short(0x11, cut)
        torn = record(PRIVATE, 0x11, SCALAR)[:cut].ljust(len(first), b"\xff")
        assert flash.read_bytes()[: 2 * len(first)] == first + torn
        assert_intact(0x11, cut)
        retry(0x11, cut)
        keys.write(CERTIFICATE, 0x11, certificate)
        assert tls.certificate(1) == certificate

        # What follows a torn record survives more cuts, also of a retry.
        cut_short(0x12, cut)
        if cut < len(first):
            cut_short(0x12, cut)
        assert_intact(0x12, cut)
        assert keys.read(PRIVATE, 0x11) == SCALAR
        retry(0x12, cut)
        keys.write(PRIVATE, 0x13, SCALAR)

        restart()
        for key_id in (0x10, 0x11, 0x12, 0x13):
            assert keys.read(PRIVATE, key_id) == SCALAR
        assert tls.certificate(1) == certificate
        assert_signs(tls, 0, SCALAR_KEY)
        assert_signs(tls, 1, SCALAR_KEY)
        # A damaged record is listed as it lies, ahead of the retry that took its place.
        damaged = ID_END <= cut < len(first)
        listed = [
            (PRIVATE, 0x10),
            *[(PRIVATE, 0x11)] * (2 if damaged else 1),
            (CERTIFICATE, 0x11),
            *[(PRIVATE, 0x12)] * (3 if damaged else 1),
            (PRIVATE, 0x13),
        ]
        assert [entry for entry in keys.list() if entry in listed] == listed


def test_a_key_pair_torn_between_its_records_is_never_completed(keys, shell, device, tls):
    device.run(3000)  # What the services store after booting would count towards the cut.
    device.command(f"cut {HEADER_SIZE + 65}")
    shell.type("crypto gen_csr 0 10 0 CN=a\r")
    device.wait_for_halt()
    device.restart()
    shell.spawn()

    assert "Duplicate key" in keys.refused("gen_csr 0 10 0 CN=a")
    assert keys.list() == [(PUBLIC, 0x10)]
    assert tls.sign(0, b"data") is None


def test_flash_failures_are_reported(keys, backup, device):
    for function, arguments, error in [
        ("read", "dump", "Failed to read from NWP flash:: 0x00000007"),
        ("read", "list 0", "read ERROR: Fail"),
        ("write", "wipe 1", "Failed to wipe NWP flash partition_user: 0x00000007"),
        ("write", "gen 0 0 1 0", "write ERROR: Fail"),
    ]:
        device.command(f"fail sl_si91x_command_to_{function}_common_flash 7")
        assert error in keys.refused(arguments)

    for command in (Command.WRITE, Command.WIPE):
        device.command("fail sl_si91x_command_to_write_common_flash 7")
        assert backup.exchange(MESSAGE.pack(command, 0, 1, b"")) == Command.NACK
    device.command("fail sl_si91x_command_to_read_common_flash 7")
    assert backup.exchange(MESSAGE.pack(Command.READ, 0, 0, b"")) == Command.ACK
    device.run(500)
    assert backup.receive_all() == []
    assert backup.read() == ERASED


def test_keys_sign_as_before_after_backup_wipe_restore_and_restart(keys, backup, tls, device):
    keys.run("gen 0 8 10 1")
    keys.write(PRIVATE, 0x11, SCALAR)
    keys.write(CERTIFICATE, 0x11, noise(tls_crypto.MAX_DATA_SIZE))
    generated = stored_public_key(keys, 0x10)
    saved = backup.read()

    backup.wipe()
    assert tls.sign(0, b"data") is None and tls.certificate(1) is None
    backup.restore(saved)
    device.restart()

    assert_signs(tls, 0, generated)
    assert_signs(tls, 1, SCALAR_KEY)
    assert tls.certificate(1) == noise(tls_crypto.MAX_DATA_SIZE)


def test_a_wrapped_key_is_of_no_use_to_another_device(keys, backup, tls, program, tmp_path):
    keys.write(PRIVATE, 0x10, SCALAR, flags=0xFFFFFFFF)
    assert_signs(tls, 0, SCALAR_KEY)
    saved = backup.read()
    assert SCALAR[:16] not in saved

    with Device(program, tmp_path / "other", seed=77) as other:
        other.boot()
        CryptoBackup(other).restore(saved[:512])
        with pytest.raises(InvalidSignature):
            assert_signs(TlsCrypto(other), 0, SCALAR_KEY)


def test_the_signing_server_refuses_what_it_cannot_serve(backup, tls, device):
    backup.write(
        0,
        record(PRIVATE, 0x10, SCALAR)
        + record(PRIVATE, 0x11, SCALAR[:31])
        + record(PRIVATE, 0x12, SCALAR)
        + record(CERTIFICATE, 0x10, bytes(tls_crypto.MAX_DATA_SIZE + 1)),
    )
    request = tls_crypto.encode(MessageType.SIGN_REQUEST, 0, b"data", pad=b"pad")
    for message in [
        b"",
        request[:11],
        request[:-1],
        request + b"!",
        tls_crypto.encode(MessageType.SIGN_REQUEST, 0, bytes(tls_crypto.MAX_DATA_SIZE + 1)),
        tls_crypto.encode(MessageType.SIGN_REQUEST, 1, b"short key", pad=b"pad"),
        tls_crypto.encode(MessageType.SIGN_REQUEST, 2, b"no such slot"),
        tls_crypto.encode(MessageType.CERT_REQUEST, 0),
    ]:
        tls.send(message)
        assert tls.receive() == ERROR_MESSAGE, message

    device.command("fail sl_si91x_ecdsa 1")
    assert tls.sign(0, b"data") is None

    tls.send(tls_crypto.encode(MessageType.SIGN_RESPONSE, 0))
    tls.send(ERROR_MESSAGE)
    tls.send(request)
    answer = tls.receive()
    assert answer == tls_crypto.encode(MessageType.SIGN_RESPONSE, 0, answer[12:], pad=b"pad")


def test_the_backup_server_refuses_bad_requests_and_touches_nothing(backup):
    def write(address, size):
        return MESSAGE.pack(Command.WRITE, address, size, b"")

    for message, answer in [
        (b"", Command.NACK),
        (MESSAGE.pack(Command.WIPE, 0, 0, b"")[:11], Command.NACK),
        (write(0, 4)[:15], Command.NACK),
        (write(0, 513), Command.NACK),
        (write(0, 513) + b"\0", Command.NACK),
        (write(0, 0x10001), Command.NACK),
        (write(AREA_SIZE - 1, 2), Command.NACK),
        (write(0xFFFFFFFF, 2), Command.NACK),
        (MESSAGE.pack(Command.ACK, 0, 0, b""), Command.ERROR),
        (MESSAGE.pack(Command.NWP_INIT, 0, 0, b"")[:12], Command.ACK),
        (MESSAGE.pack(Command.NWP_DEINIT, 0, 0, b""), Command.ACK),
    ]:
        assert backup.exchange(message) == answer, message[:12].hex()

    backup.write(AREA_SIZE - 1, b"\x3c")
    backup.write(AREA_SIZE - 1, b"\xf0")
    assert backup.read() == ERASED[:-1] + b"\x30"


def test_a_host_that_never_listens_cannot_stop_the_device(cold_device):
    cold_device.link.handshake()
    for _ in range(3):
        TlsCrypto(cold_device).send(tls_crypto.encode(MessageType.CERT_REQUEST, 0))
        CryptoBackup(cold_device).send(MESSAGE.pack(Command.NWP_INIT, 0, 0, b""))
    cold_device.run(3000)
    assert cold_device.log.count("Dropping a request") == 3
