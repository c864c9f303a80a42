"""The node's multicast DNS responder, as a socket of the Linux kernel hears it."""

import contextlib
import json
import random
import re
import socket
import struct
import subprocess
import typing

import pytest

from matter_peer import commissioner
from tools.host.air import Air
from tools.host.identity import PRODUCT_ID, VENDOR_ID

pytestmark = pytest.mark.parametrize("board", ["linux"])

PTR, TXT, AAAA, SRV = 12, 16, 28, 33
GROUP, PORT = "ff02::fb", 5353
COMMISSIONABLE = "_matterc._udp.local"


class Record(typing.NamedTuple):
    name: str
    type: int
    flushes: bool
    time_to_live: int
    data: bytes


def name(text):
    return b"".join(bytes([len(label)]) + label.encode() for label in text.split(".")) + b"\0"


def split_name(data):
    labels = []
    while data[0]:
        labels.append(data[1 : 1 + data[0]].decode())
        data = data[1 + data[0] :]
    return ".".join(labels), data[1:]


def query(*questions, known=(), number=0):
    header = struct.pack("!6H", number, 0, len(questions), len(known), 0, 0)
    asked = (asked + struct.pack("!HH", kind, 1) for asked, kind in questions)
    return header + b"".join(asked) + b"".join(known)


def records_of(message):
    _, flags, questions, *counts = struct.unpack_from("!6H", message)
    assert flags == 0x8400
    rest, records = message[12:], []
    for _ in range(questions):
        rest = split_name(rest)[1][4:]
    for _ in range(sum(counts)):
        owner, rest = split_name(rest)
        kind, record_class, time_to_live, size = struct.unpack_from("!HHIH", rest)
        records.append(Record(owner, kind, record_class > 0xFF, time_to_live, rest[10 : 10 + size]))
        rest = rest[10 + size :]
    assert not rest
    return records


class Querier:
    def __init__(self, network, port):
        self._device = network.device
        with network.entered():
            self._scope = socket.if_nametoindex(network.INTERFACE)
            self._socket = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM | socket.SOCK_NONBLOCK)
        self._socket.bind(("::", port))
        self._socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_MULTICAST_LOOP, 0)
        membership = socket.inet_pton(socket.AF_INET6, GROUP) + struct.pack("I", self._scope)
        self._socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_JOIN_GROUP, membership)

    def close(self):
        self._socket.close()

    def listen(self, ms):
        self._device.run(ms)
        messages = []
        with contextlib.suppress(BlockingIOError):
            while True:
                messages.append(self._socket.recv(2000))
        return messages

    def ask(self, message, ms=100):
        self._socket.sendto(message, (GROUP, PORT, 0, self._scope))
        return self.listen(ms)


@contextlib.contextmanager
def captured(network, path):
    """Captures the network's multicast DNS into `path` while the block runs."""
    log_path = path.with_suffix(".log")
    with log_path.open("w") as log:
        command = ["tshark", "-n", "-i", network.INTERFACE, "-f", f"udp port {PORT}", "-w", path]
        tshark = network.start(command, stdout=log, stderr=log)
    network.device.wait_for(lambda: "Capturing on" in log_path.read_text(), 20_000, "tshark")
    yield
    tshark.terminate()
    assert tshark.wait(20) == 0, log_path.read_text()


def dissect(path):
    """What Wireshark's dissector reads in each captured message, by the names of its fields."""
    fields = [
        "ipv6.src",
        "udp.checksum.status",
        "dns.resp.ttl",
        "dns.ptr.domain_name",
        "dns.srv.port",
        "dns.srv.target",
        "dns.txt",
        "dns.aaaa",
        "_ws.expert.severity",
    ]
    command = ["tshark", "-n", "-r", path, "-o", "udp.check_checksum:TRUE", "-T", "json"]
    command += [option for field in fields for option in ("-e", field)]
    output = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    return [message["_source"]["layers"] for message in json.loads(output)]


@pytest.fixture
def querier(node, network):
    with contextlib.closing(Querier(network, PORT)) as listener:
        yield listener


def test_the_commissionable_service_comes_and_goes(node, network, querier):
    browse = query((name(COMMISSIONABLE), PTR))
    assert querier.ask(browse, 1500) == []

    node.host.commission()
    announcements = querier.listen(3500)
    assert len(announcements) == 3
    records = records_of(announcements[0])
    by_type = {record.type: record for record in records}
    instance, host = by_type[SRV].name, by_type[AAAA].name
    long, short = node.identity.discriminator, node.identity.discriminator >> 8
    subtypes = (f"_L{long}", f"_S{short}", f"_V{VENDOR_ID}", "_CM")
    assert {(record.name, record.data) for record in records if record.type == PTR} == {
        ("_services._dns-sd._udp.local", name(COMMISSIONABLE)),
        (COMMISSIONABLE, name(instance)),
        *((f"{subtype}._sub.{COMMISSIONABLE}", name(instance)) for subtype in subtypes),
    }
    assert by_type[SRV].data == struct.pack("!IH", 0, 5540) + name(host)
    assert host == f"{node.wifi.init().hex().upper()}.local"
    for entry in (f"D={long}", "CM=1", "SII=500", "SAI=300", f"VP={VENDOR_ID}+{PRODUCT_ID}"):
        assert name(entry)[:-1] in by_type[TXT].data
    assert all(record.flushes == (record.type != PTR) for record in records)

    # A pointer that the querier knows is not repeated, nor is any within a second.
    known = b"\xc0\x0c" + struct.pack("!HHIH", PTR, 1, 100, len(name(instance))) + name(instance)
    assert querier.ask(query((name(COMMISSIONABLE), PTR), known=[known])) == []
    (answer,) = querier.ask(browse)
    assert [record.type for record in records_of(answer)] == [PTR, TXT, SRV, AAAA]
    assert querier.ask(browse) == []

    node.wifi.disconnect()
    Air(node.device).join()
    assert records_of(querier.listen(3000)[0]) == records

    with network.unpaced():
        node.device.run(900_000)
    (goodbye,) = querier.listen(100)
    assert {record.time_to_live for record in records_of(goodbye)} == {0}
    assert querier.ask(browse) == []


def test_tshark_reads_what_a_controller_hears(node, network, new_controller, tmp_path):
    with captured(network, tmp_path / "mdns.pcapng"):
        codes = node.host.commission()
        node.device.run(2500)
        new_controller().commission(codes.manual, node.identity)
        node.device.run(3500)
    messages = [m for m in dissect(tmp_path / "mdns.pcapng") if m["ipv6.src"] != [network.ADDRESS]]

    host = f"{node.wifi.init().hex().upper()}.local"
    for message in messages:
        assert "_ws.expert.severity" not in message, message
        assert message["udp.checksum.status"] == ["1"]
        assert (message["dns.srv.port"], message["dns.srv.target"]) == (["5540"], [host])

    def of_service(service):
        names = (message.get("dns.ptr.domain_name", []) for message in messages)
        return [m for m, n in zip(messages, names) if any(name.endswith(service) for name in n)]

    def is_goodbye(message):
        return set(message["dns.resp.ttl"]) == {"0"}

    # The window closes once the controller is done: the commissionable service says goodbye.
    commissionable, operational = of_service(COMMISSIONABLE), of_service("_matter._tcp.local")
    *live, last = commissionable
    assert len(live) >= 3 and not any(map(is_goodbye, live)) and is_goodbye(last)
    assert len(operational) >= 3 and not any(map(is_goodbye, operational))
    assert set(commissionable[0]["dns.txt"]) == {
        f"D={node.identity.discriminator}",
        "CM=1",
        "SII=500",
        "SAI=300",
        f"VP={VENDOR_ID}+{PRODUCT_ID}",
    }
    assert commissionable[0]["dns.aaaa"][0].startswith("fe80::")
    (instance,) = set(operational[0]["dns.ptr.domain_name"]) - {"_matter._tcp.local"}
    assert re.fullmatch(r"[0-9A-F]{16}-[0-9A-F]{16}\._matter\._tcp\.local", instance)


def test_a_fabric_is_advertised_until_it_goes(node, admin, querier):
    querier.listen(3000)
    browse = query((name("_matter._tcp.local"), PTR), (name(COMMISSIONABLE), PTR))
    (answer,) = querier.ask(browse)
    instance, _ = split_name(records_of(answer)[0].data)
    fabric, _, rest = instance.partition("-")
    assert rest == f"{commissioner.NODE:016X}._matter._tcp.local"
    assert querier.ask(query((name(f"_I{fabric}._sub._matter._tcp.local"), PTR)))

    node.host.reset()
    (goodbye,) = querier.listen(1500)
    assert {record.time_to_live for record in records_of(goodbye)} == {0}
    assert querier.ask(browse) == []


def test_a_plain_resolver_is_answered_after_any_nonsense(node, network):
    node.host.commission()
    question = query((name(COMMISSIONABLE.upper()), PTR), number=0x1234)
    with contextlib.closing(Querier(network, 0)) as resolver:
        resolver.listen(1500)
        malformed = [
            question[:-1],
            query((b"\xc0\x0c", PTR)),
            query((b"\xff\xff", PTR)),
            query((b"\x01a\xc0\x0c", PTR)),
            query((b"\x0d_matterc._udp\x05local\0", PTR)),
            question[:4] + b"\xff\xff" + question[6:],
            question[:2] + b"\x84\0" + question[4:],
        ]
        for message in malformed:
            assert resolver.ask(message, 30) == [], message

        chance = random.Random(1)
        for _ in range(300):
            message = bytearray(question + question[12:])
            for _ in range(3):
                message[chance.randrange(4, len(message))] = chance.choice((0, 1, 12, 63, 0xC0))
            resolver.ask(message, 2)
        resolver.listen(100)

        (answer,) = resolver.ask(question)
    assert answer[:2] + answer[12:].partition(b"\0\0\x0c\0\x01")[0] == b"\x12\x34" + question[12:-5]
    assert {(record.flushes, record.time_to_live) for record in records_of(answer)} == {(False, 10)}
