"""The BLE channel's commands: start-up, enabling and disabling, the name, and bad messages."""

import pytest

from tools.host.channels.ble import (
    BATTERY_LEVEL,
    BATTERY_STATUS,
    FIRST_VALUES,
    HARDWARE_REVISION,
    SERIAL_NUMBER,
    UART_RX,
    UART_TX,
    Ble,
    Command,
    Pairing,
    Reply,
    Service,
    ServiceCommand,
    Source,
    State,
    Status,
    Type,
    encode,
    pack,
)
from tools.host.phone import Phone, advertising

BEFORE_THE_NAME = bytes.fromhex("020106 03198008 03ffffff 03028a30")

RESET = Status(State.RESET, Pairing.UNKNOWN)
READY = Status(State.READY, Pairing.NOT_PAIRED)
ADVERTISING = Status(State.ADVERTISING, Pairing.NOT_PAIRED)

BAD_PACK = Reply(0, b"Failed to parse service data")


def open_as(name):
    return "open", BEFORE_THE_NAME + bytes([len(name) + 1, 9]) + name


def test_the_hosts_start_up_order_leads_to_five_readable_services(device):
    ble = Ble(device)
    assert ble.status() == RESET

    init = bytes.fromhex("01 01 01 aa 3412 07 bb e7010000") + bytes(range(256)) + bytes(231)
    assert len(init) == 499
    ble.send(init)
    assert ble.receive() == b"\x01\x02" + init[2:]

    for service in Service:
        assert ble.status() == RESET
        assert ble.init_service(service) == Reply(1)
    assert ble.status() == READY
    assert advertising(device) is None

    assert ble.command(Command.ENABLE, b"ignored") == Reply(1)
    assert ble.status() == ADVERTISING
    assert advertising(device) == open_as(b"QELO Pad")

    phone = Phone(device)
    assert phone.connect()
    assert advertising(device) is None and phone.pair()
    assert ble.report() == (State.CONNECTED, Pairing.PAIRED, phone.address)
    assert phone.services() == [
        "1800",
        "1801",
        "180A",
        "180F",
        "6E400001-B5A3-F393-E0A9-E50E24DCCA9E",
        "0000FFE0-0000-1000-8000-00805F9B34FB",
        "AF569D00-716A-452D-BE64-66E465766C29",
    ]
    assert {c: phone.read(c.uuid) for c in FIRST_VALUES} == FIRST_VALUES
    assert phone.read("2A00") == b"QELO Pad"
    assert phone.read("2A01") == b"\xc0\x00"
    assert phone.read(UART_RX.uuid) is None
    assert not phone.write(UART_TX.uuid, b"x")

    assert phone.do("tune")
    device.wait_for_log("Connection interval = 6, Latency = 0, Supervision Timeout = 500")
    assert ble.receive_all() == []


def test_commands_out_of_order_are_refused_and_harm_nothing(device):
    ble = Ble(device)
    for command in Command.ENABLE, Command.DISABLE, Command.FORGET_PAIRING, Command.SET_DEVICE_NAME:
        assert ble.command(command) == Reply(0)
    assert not ble.init_service(Service.BATTERY).result
    assert not ble.update(BATTERY_LEVEL, b"\x01").result
    ble.confirm(UART_RX)
    assert ble.status() == RESET

    assert ble.command(Command.INIT).result
    assert not ble.command(Command.INIT).result
    assert not ble.update(BATTERY_LEVEL, b"\x01").result
    for service in Service:
        assert ble.init_service(service).result
        assert not ble.request(service, ServiceCommand.INIT, pack((0, b"\x02"))).result
    assert ble.status() == READY
    assert ble.command(Command.DISABLE) == Reply(1)

    assert ble.command(Command.ENABLE).result
    phone = Phone(device)
    assert phone.connect() and phone.subscribe(BATTERY_LEVEL.uuid)
    assert len(phone.services()) == 7
    assert phone.read(BATTERY_LEVEL.uuid) == FIRST_VALUES[BATTERY_LEVEL]
    assert ble.update(BATTERY_LEVEL, b"\x03").result
    assert phone.values(BATTERY_LEVEL.uuid) == [b"\x03"]


def test_the_state_is_ready_only_once_the_fifth_service_is(device):
    ble = Ble(device)
    ble.command(Command.INIT)
    for command, state in (Command.DISABLE, RESET), (Command.ENABLE, ADVERTISING):
        for _ in range(2):
            assert ble.command(command) == Reply(1)
            assert ble.status() == state
    for service in Service:
        ble.init_service(service)
    assert ble.status() == ADVERTISING
    for _ in range(2):
        assert ble.command(Command.DISABLE) == Reply(1)
        assert ble.status() == READY and advertising(device) is None


def test_a_failed_registration_is_not_ready(device):
    ble = Ble(device)
    ble.command(Command.INIT)
    failed = Reply(0, b"Failed to register service")

    assert ble.request(Service.DEVICE_INFO, ServiceCommand.INIT, b"") == (0, b"Empty init data")
    growing = pack((0, b"a"), (0, b"ab"))
    assert ble.request(Service.DEVICE_INFO, ServiceCommand.INIT, growing) == BAD_PACK
    device.command("fail rsi_ble_add_service 1")
    assert ble.init_service(Service.DEVICE_INFO) == failed
    assert ble.init_service(Service.DEVICE_INFO).result

    device.command("fail rsi_ble_add_attribute 1")
    assert ble.init_service(Service.BATTERY) == failed
    assert ble.init_service(Service.BATTERY) == failed
    for service in Service.NORDIC_UART, Service.HM10_UART, Service.DEVICE_EVENTS:
        assert ble.init_service(service) == Reply(1)
    assert ble.status() == RESET


def test_a_bad_pack_changes_nothing(ble, phone):
    good = pack((0, b"\x10"), (1, b"abc"))
    for bad in (
        good[:-1],
        good[:5],
        b"\x03" + good[1:],
        pack((0, b"\x10"), (2, b"a")),
        pack((0, b"\x10"), (1, b"")),
        pack((0, b"\x10"), (1, b"abcd")),
    ):
        assert ble.request(Service.BATTERY, ServiceCommand.UPDATE, bad) == BAD_PACK
    for size in len(good) + 1, 0xFFFFFFF8:
        update = (Source.SERVICE, Type.REQUEST, ServiceCommand.UPDATE, good, Service.BATTERY)
        ble.send(encode(*update, data_size=size))
        assert ble.update_reply(BATTERY_LEVEL) == BAD_PACK
    assert phone.read(BATTERY_LEVEL.uuid) == FIRST_VALUES[BATTERY_LEVEL]

    # The text of the last error stays in later replies.
    assert ble.request(Service.BATTERY, ServiceCommand.UPDATE, b"") == (0, b"Empty data")
    assert ble.request(Service.BATTERY, ServiceCommand.UPDATE, good) == (1, b"Empty data")
    assert [phone.read(c.uuid) for c in (BATTERY_LEVEL, BATTERY_STATUS)] == [b"\x10", b"abc"]

    # The first value is the longest; a later one is read whole, though it exceeds the MTU.
    assert ble.update(HARDWARE_REVISION, b"k710") == BAD_PACK
    assert ble.update(SERIAL_NUMBER, b"0123456789" * 2 + b"abcde").result
    assert phone.read(SERIAL_NUMBER.uuid) == b"0123456789" * 2 + b"abcde"


def test_malformed_messages_get_no_reply(ble, device):
    update = (ServiceCommand.UPDATE, pack((0, b"\x01")))
    confirmation = (Source.SERVICE, Type.RESPONSE, ServiceCommand.UPDATE)
    for message in (
        b"",
        encode(Source.SYSTEM, Type.REQUEST, Command.DISABLE)[:11],
        encode(Source.SYSTEM, Type.REQUEST, Command.DISABLE, bytes(488)),
        encode(Source.SYSTEM, Type.REQUEST, Command.SET_DEVICE_NAME, b"x", data_size=2),
        encode(0, Type.REQUEST, Command.DISABLE),
        encode(Source.SYSTEM, 0, Command.DISABLE),
        encode(Source.SYSTEM, Type.REQUEST, 0),
        encode(Source.SYSTEM, Type.REQUEST, 8),
        encode(Source.SYSTEM, Type.RESPONSE, Command.DISABLE),
        encode(Source.SYSTEM, Type.RESPONSE, Command.SET_STATUS),
        encode(Source.SERVICE, Type.REQUEST, *update, service=5),
        encode(Source.SERVICE, Type.REQUEST, *update, Service.BATTERY, result=0),
        *(encode(*confirmation, data) for data in (b"", b"\x01", b"\x01\x03", b"\xff\x00")),
    ):
        ble.send(message)
        device.run(20)
    assert ble.receive_all() == []
    assert ble.status() == ADVERTISING
    assert ble.update(BATTERY_LEVEL, b"\x01") == (1, b"Error, frame_type: 1, cmd: 3,")

    ble.send(encode(Source.SERVICE, Type.REQUEST, ServiceCommand.RUN, b"any", Service.HM10_UART))
    assert ble.receive() == encode(Source.SERVICE, Type.REQUEST, ServiceCommand.UPDATE, b"\0", 3)


@pytest.mark.parametrize(
    "source, command, message",
    [(Source.SYSTEM, Command.SET_STATUS, "Unknown frame"), (Source.SERVICE, 4, "Unknown command")],
)
def test_a_command_without_a_handler_stops_the_device(device, source, command, message):
    Ble(device).send(encode(source, Type.REQUEST, command))
    assert message in device.wait_for_halt()


def test_enable_tells_whether_advertising_has_started(ble, device):
    ble.command(Command.DISABLE)
    device.command("fail rsi_ble_start_advertising_with_values 1")
    assert ble.command(Command.ENABLE) == Reply(0)
    assert ble.status() == READY
    assert ble.command(Command.ENABLE) == Reply(1)

    phone = Phone(device)
    assert phone.connect()
    device.command("fail rsi_ble_start_advertising_with_values 1 2")
    phone.disconnect()
    assert ble.report() == ble.status() == READY
    assert ble.command(Command.ENABLE) == Reply(0)
    assert advertising(device) is None and ble.status() == READY
    assert ble.command(Command.ENABLE) == Reply(1)
    assert ble.status() == ADVERTISING and phone.connect()


@pytest.mark.parametrize(
    "command, data, result",
    [(Command.SET_DEVICE_NAME, b"Renamed\0", 1), (Command.FORGET_PAIRING, b"", 0)],
)
def test_a_command_that_cannot_restart_advertising_leaves_the_state_ready(
    ble, device, command, data, result
):
    device.command("fail rsi_ble_start_advertising_with_values 1")
    assert ble.command(command, data) == Reply(result, data)
    assert advertising(device) is None and ble.status() == READY
    assert ble.command(Command.ENABLE) == Reply(1)
    assert ble.status() == ADVERTISING and advertising(device)


def test_disable_leaves_nothing_of_a_connection(ble, phone, device):
    assert phone.pair() and phone.do("mtu", 240) and phone.subscribe(UART_TX.uuid)
    ble.report()
    assert ble.command(Command.ENABLE) == Reply(1)
    assert ble.status() == (State.ADVERTISING, Pairing.PAIRED, phone.address)
    phone.begin("write", UART_RX.uuid, "01")
    ble.written(UART_RX)

    assert ble.command(Command.DISABLE) == Reply(1)
    assert phone.was_dropped() and not phone.outcome("write")
    assert ble.status() == (State.READY, Pairing.PAIRED, "")
    assert advertising(device) is None and not phone.connect()

    assert ble.command(Command.ENABLE) == Reply(1)
    assert phone.connect() and phone.encrypt()
    assert ble.report() == (State.CONNECTED, Pairing.PAIRED, phone.address)
    assert ble.update(UART_TX, b"unheard").result
    assert phone.values(UART_TX.uuid) == [] and not phone.was_dropped()
    assert phone.subscribe(UART_TX.uuid)
    assert ble.update(UART_TX, bytes(30)).result
    assert phone.values(UART_TX.uuid) == [bytes(20), bytes(10)]
    assert ble.receive_all() == []


def test_disable_and_a_status_report_may_cross(ble, device):
    phone = Phone(device)
    disable = encode(Source.SYSTEM, Type.REQUEST, Command.DISABLE)
    crossings = 0
    for head_start_ms in range(-2, 12):
        assert phone.connect()
        device.run(20)
        if head_start_ms < 0:
            ble.send(disable)
            device.run(-head_start_ms)
            phone.disconnect()
        else:
            phone.disconnect()
            device.run(head_start_ms)
            ble.send(disable)
        assert ble.reply(Source.SYSTEM, Command.DISABLE) == Reply(1)
        crossings += len(ble.receive_all())

        assert ble.status() == READY and advertising(device) is None
        assert ble.command(Command.ENABLE) == Reply(1)
        assert ble.receive_all() == []
    assert crossings >= 12


def test_a_command_is_answered_while_a_report_waits_for_a_slow_host(ble, phone, device):
    # The host takes no bytes for a while, with a frame of the input service on its way, and the
    # report of the phone's leaving waits behind it.
    device.run(200)
    device.command("cts hold")
    device.set_pin("gpio_sw_ok", low=True)
    device.run(50)
    assert phone.disconnect()
    device.run(20)
    ble.send(encode(Source.SYSTEM, Type.REQUEST, Command.GET_STATUS))
    device.run(500)
    device.command("cts free")
    assert ble.report() == ADVERTISING
    assert ble.reply(Source.SYSTEM, Command.GET_STATUS).result == 1


def test_renaming(ble, device):
    for data, advertised in (
        (b"Fourteen bytes\0", b"Fourteen bytes"),
        (b"Fifteen bytes !\0", b"Fifteen byt..."),
        (b"x" * 487, b"x" * 11 + b"..."),
        (b"no end", b"no end"),
        (b"%s\0more", b"%s"),
        (b"", b""),
    ):
        assert ble.command(Command.SET_DEVICE_NAME, data) == Reply(1, data)
        assert advertising(device) == open_as(advertised)

    phone = Phone(device)
    assert phone.connect()
    ble.command(Command.SET_DEVICE_NAME, b"Later\0")
    assert phone.read("2A00") == b"QELO Pad"
    phone.disconnect()
    assert ble.report() == ADVERTISING
    assert advertising(device) == open_as(b"Later")
