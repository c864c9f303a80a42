"""Pairing, and the one bond that the device keeps."""

import pytest

from tools.host.channels.ble import (
    BATTERY_LEVEL,
    EVENT_FLAGS,
    FIRST_VALUES,
    HM10_RX,
    HM10_TX,
    UART_COUNT,
    UART_RX,
    UART_TX,
    Command,
    Pairing,
    Reply,
    Service,
    State,
    Status,
)
from tools.host.phone import Phone, advertising

# Where phone 1 keeps the parts of its key.
DIVERSIFIER, RANDOM_NUMBER, KEY = 26, 28, 36

LEFT_BONDED = Status(State.ADVERTISING, Pairing.PAIRED)
LEFT_UNBONDED = Status(State.ADVERTISING, Pairing.NOT_PAIRED)

INSUFFICIENT_ENCRYPTION = 0x0F
# What only an encrypted link reaches: the two UARTs and the device's events. The device's
# information and the battery are open to any phone.
READS = [("read", c.uuid) for c in (UART_TX, UART_COUNT, HM10_RX, HM10_TX, EVENT_FLAGS)]
SUBSCRIPTIONS = [("subscribe", c.uuid) for c in (UART_TX, HM10_TX, EVENT_FLAGS)]
WRITES = [("write", c.uuid, "01") for c in (UART_RX, UART_COUNT, HM10_RX)]
OPEN = {c: value for c, value in FIRST_VALUES.items() if c.service <= Service.BATTERY}


def secured(phone):
    return Status(State.CONNECTED, Pairing.PAIRED, phone.address)


def audience(device):
    return advertising(device)[0]


def restart(ble):
    ble.device.restart()
    ble.start()


def leave(ble, phone):
    """The status with which the host is told."""
    assert phone.disconnect()
    return ble.report()


def comes_back(ble, phone):
    """Whether the phone can connect and encrypt, and the host then hears of it."""
    return phone.connect() and phone.encrypt() and ble.report() == secured(phone)


@pytest.fixture
def bonded(ble, phone):
    """Phone 1, which has paired and left."""
    assert phone.pair()
    assert ble.report() == secured(phone)
    assert leave(ble, phone) == LEFT_BONDED
    return phone


def refusals(phone, actions):
    return [phone.refusal(*action) for action in actions]


@pytest.mark.parametrize("bond", [False, True], ids=["new phone", "bonded phone"])
def test_only_an_encrypted_link_reaches_the_uarts_and_the_events(request, ble, phone, device, bond):
    if bond:
        request.getfixturevalue("bonded")
        assert phone.connect()
    for actions in READS + SUBSCRIPTIONS, WRITES:
        assert refusals(phone, actions) == [INSUFFICIENT_ENCRYPTION] * len(actions)
    assert {c: phone.read(c.uuid) for c in OPEN} == OPEN and phone.subscribe(BATTERY_LEVEL.uuid)
    assert ble.update(EVENT_FLAGS, b"flag").result and ble.update(BATTERY_LEVEL, b"\1").result
    assert phone.values(EVENT_FLAGS.uuid) == [] and phone.values(BATTERY_LEVEL.uuid) == [b"\1"]
    device.run(100)
    assert ble.receive_all() == [] and not phone.was_dropped()

    assert phone.encrypt() if bond else phone.pair()
    assert ble.report() == secured(phone)
    assert refusals(phone, READS + SUBSCRIPTIONS) == [None] * len(READS + SUBSCRIPTIONS)
    assert phone.values(EVENT_FLAGS.uuid) == [b"flag"]
    phone.begin("write", UART_RX.uuid, "02")
    assert ble.written(UART_RX) == b"\2"
    ble.confirm(UART_RX)
    assert phone.outcome("write")
    assert ble.update(EVENT_FLAGS, b"next").result
    assert phone.values(EVENT_FLAGS.uuid) == [b"next"]


def test_a_bond_outlasts_a_restart_and_shuts_strangers_out(ble, bonded, device):
    stranger = Phone(device, 2)
    assert audience(device) == "bonded" and not stranger.connect()
    key = (device.state_dir / "phones.bin").read_bytes()[KEY : KEY + 16]
    assert key.hex() not in device.log.lower() and key[::-1].hex() not in device.log.lower()

    restart(ble)
    assert ble.status() == LEFT_BONDED and not stranger.connect()
    ble.command(Command.SET_DEVICE_NAME, b"Mine\0")
    assert advertising(device)[1].endswith(b"Mine") and not stranger.connect()

    assert bonded.connect()
    device.run(100)
    assert ble.receive_all() == []
    assert bonded.encrypt()
    assert ble.report() == ble.status() == secured(bonded)
    device.run(100)
    assert ble.receive_all() == []
    assert leave(ble, bonded) == ble.status() == LEFT_BONDED


def test_a_bond_that_the_radio_has_not_taken_still_shuts_strangers_out(ble, bonded, device):
    device.restart()
    device.command("fail rsi_ble_resolvlist 1")
    ble.start()
    assert ble.status() == LEFT_BONDED and not Phone(device, 2).connect()
    restart(ble)
    assert comes_back(ble, bonded)


@pytest.mark.parametrize("offset", [DIVERSIFIER, RANDOM_NUMBER, KEY])
def test_only_the_bonds_own_key_is_reported_as_a_connection(ble, bonded, device, offset):
    device.power_off()
    path = device.state_dir / "phones.bin"
    keys = bytearray(path.read_bytes())
    keys[offset] ^= 1
    path.write_bytes(keys)
    device.power_on()
    device.boot()
    ble.start()

    assert bonded.connect() and not bonded.encrypt()
    assert bonded.was_dropped() == (offset == KEY)
    if offset != KEY:
        # It has the bonded phone's address, but not its key, and is not heard.
        assert refusals(bonded, WRITES) == [INSUFFICIENT_ENCRYPTION] * len(WRITES)
    bonded.disconnect()
    assert ble.report() == LEFT_BONDED

    # Pairing again is the way out, and replaces the stored key.
    assert bonded.connect() and bonded.pair()
    assert ble.report() == secured(bonded)
    device.run(100)
    restart(ble)
    assert comes_back(ble, bonded)


def test_the_host_hears_of_each_connection_once(ble, bonded, device):
    for _ in range(2):
        assert comes_back(ble, bonded)
        assert bonded.encrypt() and bonded.pair() and bonded.encrypt()
        device.run(100)
        assert ble.receive_all() == []
        assert leave(ble, bonded) == LEFT_BONDED


def test_a_pairing_that_fails_or_is_abandoned_leaves_the_old_bond(ble, bonded, device):
    assert bonded.connect()
    device.command("fail rsi_ble_smp_pair_response 1")
    bonded.begin("pair")
    assert not bonded.outcome("pair", 31_000)
    assert bonded.encrypt() and ble.report() == secured(bonded)
    assert leave(ble, bonded) == LEFT_BONDED

    # The link is encrypted with the new key after 30 ms, and the keys are handed out after 60.
    for patience_ms in 20, 55:
        assert bonded.connect()
        device.run(20)
        encryptions = device.log.count("EncryptStarted")
        bonded.begin("pair")
        device.run(patience_ms)
        assert leave(ble, bonded) == LEFT_BONDED and not bonded.outcome("pair")
        device.run(50)
        assert device.log.count("EncryptStarted") - encryptions == (patience_ms > 30)

        assert audience(device) == "bonded" and comes_back(ble, bonded)
        leave(ble, bonded)
    restart(ble)
    assert comes_back(ble, bonded)


def test_no_bond_comes_of_half_a_first_pairing(ble, phone, device):
    assert not phone.encrypt()
    phone.begin("pair")
    device.wait_for_log("BLEWorkerSmpEncryptStarted")
    assert leave(ble, phone) == LEFT_UNBONDED and not phone.outcome("pair")
    assert audience(device) == "open"

    device.command("fail rsi_ble_resolvlist 1")
    assert phone.connect() and phone.pair()
    assert leave(ble, phone) == LEFT_UNBONDED and audience(device) == "open"
    assert ble.command(Command.FORGET_PAIRING) == Reply(0)


def test_a_bond_that_cannot_be_saved_lasts_until_the_restart(ble, phone, device):
    device.command("fail nvm3_writeData 1")
    assert phone.pair()
    assert ble.report() == secured(phone)
    assert "Failed to save Security" in device.log
    assert leave(ble, phone) == LEFT_BONDED
    assert comes_back(ble, phone)

    restart(ble)
    assert ble.status() == LEFT_UNBONDED


def test_the_stored_record_has_one_layout_and_one_size(ble, bonded, device, shell):
    ediv_rand_key = (device.state_dir / "phones.bin").read_bytes()[DIVERSIFIER : KEY + 16]
    address, identity = bytes.fromhex("014e4f48504a"), bytes.fromhex("014e4f485002")
    flash = b"".join(path.read_bytes() for path in device.state_dir.iterdir())
    start = flash.index(b"phone\x01") - 22
    record = flash[start : start + 116]
    assert record[:6] == address and record[72:80] == b"\x00" + identity + b"\x01"
    assert record[80:] == address + b"\x01\x00" + ediv_rand_key + b"\x01\x00"

    shell.run("nvm_test")
    assert "Wrote 100 bytes" in shell.run(f"write {0x10001} {record[:100].hex()}")
    restart(ble)
    assert "Wrong entity size 100 != 116" in device.log
    assert ble.status() == LEFT_UNBONDED and audience(device) == "open"


def test_forgetting_makes_room_for_another_phone(ble, bonded, device):
    assert ble.command(Command.FORGET_PAIRING) == Reply(1)
    assert ble.status() == LEFT_UNBONDED and audience(device) == "open"
    assert bonded.connect() and not bonded.encrypt()
    assert leave(ble, bonded) == LEFT_UNBONDED

    other = Phone(device, 2)
    assert other.connect() and other.pair()
    assert ble.report() == secured(other)
    assert leave(ble, other) == LEFT_BONDED
    assert not bonded.connect() and comes_back(ble, other)

    assert ble.command(Command.FORGET_PAIRING) == Reply(1)
    assert other.read(BATTERY_LEVEL.uuid)
    restart(ble)
    assert ble.status() == LEFT_UNBONDED and audience(device) == "open"
