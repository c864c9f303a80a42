"""The `crypto_test` shell: its verdicts, and OpenSSL's opinion of what it prints."""

import hashlib
import hmac
import re

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from tools.host.channels.shell import Shell, ends_with_prompt
from tools.host.text import plain

GREEN, RED = b"\x1b[32m", b"\x1b[31m"
VERDICTS = {"aes": 18, "ecdsa": 13, "hmac": 8, "sha": 5, "mbedtls_edsa": 11, "csr": 6}
IV = b"Kp7Rm2Wq9Tz4Xv6N"


@pytest.fixture
def self_test(shell, device):
    """Runs one test, checks how many of its verdicts are red, and returns its text."""
    assert "Welcome to crypto test shell!" in shell.run("crypto_test")

    def run(name, red=0):
        shell.type(name + "\r")
        output = bytearray()
        device.wait_for(lambda: output.extend(shell.read()) or ends_with_prompt(output), 20_000)
        text = plain(output)
        assert (output.count(GREEN), output.count(RED)) == (VERDICTS[name] - red, red), text
        return text

    return run


def dumps(tag, text):
    return list(map(bytes.fromhex, re.findall(rf"^{tag}\s+([0-9A-F]+)$", text, re.MULTILINE)))


def test_aes_agrees_with_openssl(self_test):
    text = self_test("aes")
    message = dumps("msg =", text)[0]
    expected = [
        Cipher(algorithms.AES(key), mode).encryptor().update(message).ljust(64, b"\0")
        for key in dumps("Key =", text)
        for mode in [modes.ECB(), modes.CTR(IV), modes.CBC(IV)] * 2
    ]
    assert len(expected) == 18 and dumps("msg ecrypt =", text) == expected


def test_digests_agree_with_openssl(self_test):
    names = ["sha1", "sha256", "sha384", "sha512"]
    text = self_test("hmac")
    key, message = dumps("Key =", text)[0], dumps("Message =", text)[0]
    assert dumps("Digest =", text) == [hmac.digest(key, message, name) for name in names * 2]

    text = self_test("sha")
    message = dumps("Message =", text)[0][:-1]
    expected = [hashlib.new(name, message).digest() for name in [*names, "sha224"]]
    assert dumps("Digest =", text) == expected


def test_signatures_and_requests_agree_with_openssl(self_test):
    text = self_test("ecdsa")
    message = dumps("message =", text)[0]
    cases = [
        (ec.derive_private_key(int.from_bytes(scalar, "big"), curve).public_key(), algorithm)
        for scalar, curve in zip(dumps("Key =", text), [ec.SECP256R1(), ec.SECP224R1()])
        for algorithm in [hashes.SHA256(), hashes.SHA384(), hashes.SHA512()] * 2
    ]
    assert len(cases) == 12
    for (key, algorithm), signature in zip(cases, dumps("Signature =", text), strict=True):
        key.verify(signature, message, ec.ECDSA(algorithm))

    # More runs than PSA has key slots, so that a leaked key would show.
    for _ in range(5):
        self_test("mbedtls_edsa")
    text = self_test("csr")
    pem = x509.load_pem_x509_csr(text.encode())
    digits = re.search(r"size: \d+ bytes\n([0-9A-F\s]+)", text)[1]
    der = x509.load_der_x509_csr(bytes.fromhex(digits))
    assert pem.is_signature_valid and der.is_signature_valid
    assert der.subject.rfc4514_string() == "CN=Matter Light #1 Mvid:FFF1 Mpid:8000"


def test_a_broken_engine_turns_its_verdicts_red(self_test, device):
    for name, function, times, red in [
        ("aes", "sl_si91x_aes", 1, 1),
        ("ecdsa", "sl_si91x_ecdsa", 2, 2),
        ("hmac", "sl_si91x_hmac", 8, 8),
        ("sha", "sl_si91x_sha", 1, 1),
        ("mbedtls_edsa", "sl_si91x_ecdsa", 1, 2),
    ]:
        device.command(f"fail {function} 0x10022 {times}")
        self_test(name, red)


def test_nothing_stops_the_device_while_the_radio_is_down(cold_device):
    cold_device.command("fail sl_wifi_init 1")
    cold_device.boot()
    shell = Shell(cold_device)
    shell.spawn()
    assert "write ERROR: Fail" in shell.run("crypto write 0 0 1 1 1 00")

    shell.run("crypto_test")
    for name in ("aes", "ecdsa", "hmac", "mbedtls_edsa"):
        assert "The radio processor does not answer" in shell.run(name)
    assert shell.run("sha").count("mode failed") == 5
