"""Values between a phone and the host, and what happens when either lets the other down.

The phones here have paired, since the UARTs and the device's events answer only an encrypted link.
"""

import random

import pytest

import memory
from tools.host.channels.ble import (
    BATTERY_LEVEL,
    EVENT_FLAGS,
    HM10_RX,
    HM10_TX,
    SERIAL_NUMBER,
    UART_COUNT,
    UART_RX,
    UART_TX,
    Command,
    Reply,
    Service,
    ServiceCommand,
    Source,
    State,
    Type,
    encode,
    pack,
)
from tools.host.phone import Phone

LONGEST = bytes(range(237))


@pytest.fixture
def phone(phone, ble):
    """Phone 1, paired, once the host has heard of the connection."""
    assert phone.pair() and ble.report().state == State.CONNECTED
    return phone


def reconnect(ble, phone):
    """The phone connects again and encrypts its link, and the host hears of it."""
    assert phone.connect() and phone.encrypt() and ble.report().state == State.CONNECTED


def chunks(data, size):
    return [data[start : start + size] for start in range(0, len(data), size)]


def passes_through(ble, phone, characteristic, value):
    """Whether a write reaches the host, and is answered once the host has confirmed it."""
    phone.begin("write", characteristic.uuid, value.hex())
    received = ble.written(characteristic)
    ble.confirm(characteristic)
    return phone.outcome("write") and received == value


@pytest.mark.parametrize("mtu", [23, 240])
@pytest.mark.parametrize(
    "rx, tx, longest", [(UART_RX, UART_TX, 237), (HM10_RX, HM10_TX, 100)], ids=["nordic", "hm10"]
)
def test_a_uart_carries_both_directions_at_once(ble, phone, device, mtu, rx, tx, longest):
    assert phone.do("mtu", mtu) and phone.subscribe(tx.uuid)
    chance = random.Random(mtu)
    sizes = [longest, 1, *(chance.randint(1, longest) for _ in range(18))]
    up = [chance.randbytes(size) for size in sizes]
    down = [chance.randbytes(size) for size in sizes]

    for value in up:
        phone.begin("write", rx.uuid, value.hex())
    received = []
    for value in down:
        # The phone's next write lands before, amid or after the chunks of this update.
        device.run(chance.randrange(10))
        ble.begin_update(tx, value)
        received.append(ble.written(rx))
        ble.confirm(rx)
        assert ble.update_reply(tx) == Reply(1)
    device.run(20)

    assert received == up
    assert phone.outcomes("write") == [True] * len(up)
    assert phone.values(tx.uuid) == [chunk for value in down for chunk in chunks(value, mtu - 3)]
    assert ble.receive_all() == []


def test_a_subscription_and_an_mtu_last_for_one_connection(ble, phone):
    updates = {BATTERY_LEVEL: b"\x2a", EVENT_FLAGS: b"flag", UART_TX: LONGEST}
    assert phone.do("mtu", 517)
    for characteristic, value in updates.items():
        assert phone.subscribe(characteristic.uuid)
        assert ble.update(characteristic, value) == Reply(1)
        assert phone.values(characteristic.uuid) == [value]

    phone.disconnect()
    ble.report()
    reconnect(ble, phone)
    for characteristic, value in updates.items():
        assert ble.update(characteristic, value[::-1]) == Reply(1)
        assert phone.values(characteristic.uuid) == []
        assert phone.read(characteristic.uuid) == value[::-1]

    assert phone.subscribe(UART_TX.uuid)
    ble.update(UART_TX, LONGEST)
    assert phone.values(UART_TX.uuid) == chunks(LONGEST, 20)


@pytest.mark.parametrize(
    "tx, longest", [(UART_TX, 237), (HM10_TX, 100)], ids=["indicated", "notified"]
)
def test_a_value_that_went_out_in_chunks_is_read_whole(ble, phone, tx, longest):
    value = LONGEST[:longest]
    assert phone.subscribe(tx.uuid)
    assert ble.update(tx, value).result
    assert phone.values(tx.uuid) == chunks(value, 20)
    assert phone.read(tx.uuid) == value

    phone.disconnect()
    ble.report()
    reconnect(ble, phone)
    assert phone.read(tx.uuid) == value


def test_a_write_amid_indications_of_the_same_service(ble, phone, device):
    assert phone.subscribe(UART_TX.uuid)
    ble.begin_update(UART_TX, LONGEST)
    device.run(30)
    phone.begin("write", UART_COUNT.uuid, b"mine".hex())
    # This is there first when the indications end, but must not wipe out the phone's value.
    ble.begin_update(UART_COUNT, b"host")

    assert ble.written(UART_COUNT) == b"mine"
    assert [ble.update_reply(UART_TX), ble.update_reply(UART_COUNT)] == [Reply(1)] * 2
    assert phone.values(UART_TX.uuid) == chunks(LONGEST, 20)
    ble.confirm(UART_COUNT)
    assert phone.outcome("write")


def test_a_write_amid_an_update_of_the_same_value_is_what_phones_read(ble, phone, device):
    # The host's value for the count goes to the radio after the indications, by which time the
    # phone's write has reached the radio but waits for the service.
    assert phone.subscribe(UART_TX.uuid)
    update = pack((UART_TX.index, LONGEST), (UART_COUNT.index, b"host"))
    request = Source.SERVICE, Type.REQUEST, ServiceCommand.UPDATE
    ble.send(encode(*request, update, Service.NORDIC_UART))
    device.run(30)
    phone.begin("write", UART_COUNT.uuid, b"mine".hex())

    assert ble.update_reply(UART_TX) == Reply(1)
    assert ble.written(UART_COUNT) == b"mine"
    ble.confirm(UART_COUNT)
    assert phone.outcome("write")
    assert phone.read(UART_COUNT.uuid) == b"mine"
    phone.disconnect()
    ble.report()
    assert ble.command(Command.FORGET_PAIRING).result
    other = Phone(device, 2)
    assert other.connect() and other.pair() and other.read(UART_COUNT.uuid) == b"mine"


def test_an_empty_or_oversized_write_is_refused_and_goes_no_further(ble, phone):
    assert passes_through(ble, phone, UART_COUNT, b"good")
    for characteristic, size in (UART_COUNT, 0), (UART_COUNT, 5), (UART_RX, 238), (HM10_RX, 500):
        assert not phone.write(characteristic.uuid, b"x" * size)
    assert ble.receive_all() == [] and not phone.was_dropped()
    assert [phone.read(c.uuid) for c in (UART_COUNT, HM10_RX)] == [b"good", b"rx"]
    assert passes_through(ble, phone, UART_RX, LONGEST)


@pytest.mark.parametrize("mishap", ["leaves", "never confirms", "radio refuses"])
def test_indications_that_come_to_nothing_free_the_service(ble, phone, device, mishap):
    assert phone.subscribe(UART_TX.uuid)
    if mishap == "never confirms":
        assert phone.do("stall")
    if mishap == "radio refuses":
        device.command("fail rsi_ble_indicate_value 1")
    ble.begin_update(UART_TX, LONGEST)
    device.run(30)
    if mishap == "leaves":
        phone.disconnect()

    assert ble.update_reply(UART_TX, 6000 if mishap == "never confirms" else 100).result
    assert ble.report().state == State.ADVERTISING
    assert phone.was_dropped() == (mishap != "leaves")
    assert len(phone.values(UART_TX.uuid)) < 12

    reconnect(ble, phone)
    assert phone.subscribe(UART_TX.uuid)
    assert ble.update(UART_TX, LONGEST).result
    assert phone.values(UART_TX.uuid) == chunks(LONGEST, 20)


def test_a_busy_service_drops_messages_before_the_link_would_stop(ble, phone, device):
    assert phone.subscribe(UART_TX.uuid) and phone.do("stall")
    for _ in range(4):
        ble.begin_update(UART_TX, b"x")
        ble.send(encode(Source.SYSTEM, Type.REQUEST, Command.GET_STATUS))
    assert ble.update_reply(UART_TX, 6000).result
    device.run(200)
    # The second waits its turn behind the first, which waits for the phone.
    assert device.log.count("Nordic UART - frame lock failed") == 2
    assert device.log.count("Packet lost!") == 3
    assert ble.reply(Source.SYSTEM, Command.GET_STATUS).result
    assert ble.update(UART_TX, b"y").result


def test_work_for_every_service_can_pile_up_while_the_host_is_not_reading(ble, phone, device):
    device.command("cts hold")
    for _ in range(2):
        ble.send(encode(Source.SYSTEM, Type.REQUEST, Command.GET_STATUS))
    device.run(20)
    phone.begin("write", UART_RX.uuid, "01")
    device.run(20)
    one_of_each = UART_TX, HM10_TX, EVENT_FLAGS, SERIAL_NUMBER, BATTERY_LEVEL
    for characteristic in one_of_each:
        ble.begin_update(characteristic, b"x")
    device.run(300)
    device.command("cts free")

    assert ble.written(UART_RX) == b"\x01"
    assert [ble.update_reply(c) for c in one_of_each] == [Reply(1)] * 5


def test_updates_of_one_service_wait_out_a_slow_host(ble, phone, device):
    # The second reply waits for the host, and the third update for the second's turn.
    device.command("cts hold")
    for level in range(1, 4):
        ble.begin_update(BATTERY_LEVEL, bytes([level]))
    device.run(700)
    device.command("cts free")

    assert [ble.update_reply(BATTERY_LEVEL) for _ in range(3)] == [Reply(1)] * 3
    assert phone.read(BATTERY_LEVEL.uuid) == b"\x03"
    assert "frame lock failed" not in device.log


def test_a_confirmation_is_taken_while_an_answer_waits_for_a_slow_host(ble, phone, device):
    # The host takes no bytes for a while, with a frame of the input service on its way, and the
    # answer to its update waits behind it. Meanwhile it confirms the phone's write.
    phone.begin("write", UART_RX.uuid, "01")
    assert ble.written(UART_RX) == b"\x01"
    device.command("cts hold")
    device.set_pin("gpio_sw_ok", low=True)
    device.run(50)
    ble.begin_update(UART_COUNT, b"host")
    device.run(20)
    ble.confirm(UART_RX)
    device.run(700)
    device.command("cts free")

    assert ble.update_reply(UART_COUNT) == Reply(1)
    assert phone.outcome("write")
    assert passes_through(ble, phone, UART_RX, b"again")


@pytest.mark.parametrize("action", ["tune", "mtu 100", "encrypt", "pair", f"write {HM10_RX.uuid}"])
def test_a_restless_phone_does_not_starve_the_host(ble, phone, device, shell, board, action):
    for _ in range(300):
        phone.begin(action)
    for _ in range(8):
        device.run(250)
        start = device.now
        assert ble.update(BATTERY_LEVEL, b"\x01").result
        assert device.now - start < 200

    if board == "m4":
        unused = memory.unused_stacks(shell)
        assert min(unused["BleSrv"], unused["BleWorker"], unused["si91x_async_rx_event"]) >= 256


def test_a_phone_that_leaves_in_mid_write(ble, phone):
    phone.begin("write", UART_RX.uuid, "01")
    assert ble.written(UART_RX) == b"\x01"
    phone.disconnect()
    assert not phone.outcome("write")
    assert ble.report().state == State.ADVERTISING

    reconnect(ble, phone)
    phone.begin("write", HM10_RX.uuid, "02")
    assert ble.written(HM10_RX) == b"\x02"
    ble.confirm(UART_RX)
    ble.status()
    assert phone.outcomes("write") == []
    ble.confirm(HM10_RX)
    assert phone.outcome("write")


def test_a_host_that_never_confirms_holds_up_only_the_phones_writes(ble, phone, device):
    assert phone.subscribe(UART_TX.uuid)
    phone.begin("write", UART_RX.uuid, "01")
    ble.written(UART_RX)
    device.run(20_000)
    assert phone.outcomes("write") == []
    assert ble.update(UART_TX, b"still here").result
    assert phone.values(UART_TX.uuid) == [b"still here"]

    assert not phone.outcome("write", 11_000)
    assert ble.report().state == State.ADVERTISING
    reconnect(ble, phone)
    assert passes_through(ble, phone, UART_RX, b"again")
