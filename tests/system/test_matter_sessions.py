"""The node against peers that lie, repeat themselves, fall silent or send rubbish."""

import itertools
import os
import random
import struct

import pytest

import packets
from matter_peer import Authority, Refused, Silence, StatusError, crypto, tlv
from matter_peer.authority import CAT, FABRIC_ID, ICAC_ID, NODE_ID, issue
from matter_peer.commissioner import ADMINISTRATOR, NODE, add_second_fabric, arm_fail_safe, connect
from matter_peer.interaction import INVOKE, READ, TIMED, Subscription, invoke_request, status_of
from matter_peer.messages import ACKNOWLEDGEMENT, SECURE_CHANNEL
from matter_peer.model import (
    ACL,
    KEY_MAP,
    LABEL,
    LOCATION,
    NO_LOCAL_CONFIG,
    NOCS,
    ON_OFF,
    STARTUP,
    TOGGLE,
    Status,
)
from matter_peer.peer import (
    BUSY,
    CLOSE_SESSION,
    INVALID_PARAMETER,
    PAKE1,
    PBKDF_REQUEST,
    SIGMA1,
    STATUS_REPORT,
)
from tools.host.channels.matter import CommissioningStatus, FrameType

linux_only = pytest.mark.parametrize("board", ["linux"])


def switchings(node, peer):
    peer.run(100)
    return [r.value for r in node.host.reports() if r.type == FrameType.SWITCH_STATE]


@linux_only
def test_only_a_sound_chain_to_the_fabrics_root_opens_a_session(peer, authority, admin):
    root, fabric = authority.root, (FABRIC_ID, authority.fabric_id)
    name, honest = [(NODE_ID, ADMINISTRATOR), fabric], authority.node(ADMINISTRATOR)

    def through(icac):
        return icac, issue(icac, name)

    def renamed(holder):
        old, new = (tlv.encode(node, NODE_ID) for node in (5, ADMINISTRATOR))
        return holder._replace(certificate=holder.certificate.replace(old, new))

    impostors = {
        "another root": (None, Authority().node(ADMINISTRATOR)),
        "another key under the root's name": (None, issue(root._replace(key=honest.key), name)),
        "an altered certificate": (None, renamed(authority.node(5))),
        "somebody else's certificate": (None, honest._replace(key=crypto.new_key())),
        "another fabric": (None, issue(root, [name[0], (FABRIC_ID, 2)])),
        "no fabric": (None, issue(root, name[:1])),
        "two names": (None, issue(root, [(NODE_ID, 5), *name])),
        "a group's name": (None, authority.node(0xFFFF_FFFF_FFFF_0001)),
        "an authority": (None, authority.node(ADMINISTRATOR, is_ca=True)),
        "a server only": (None, authority.node(ADMINISTRATOR, purposes=[1])),
        "a tag without a version": (None, issue(root, [*name, (CAT, 0x10000)])),
        "four tags": (None, authority.node(5, [n << 16 | 1 for n in range(1, 5)])),
        "a node as issuer": through(authority.node(5)),
        "an issuer that may not sign": through(issue(root, [(ICAC_ID, 2)])),
        "another fabric's issuer": through(issue(root, [(ICAC_ID, 2), (FABRIC_ID, 2)], is_ca=True)),
        "another root's issuer": through(Authority(intermediate=True).icac),
    }
    for what, (authority.icac, holder) in impostors.items():
        with pytest.raises(Refused):
            peer.case(authority, NODE, holder)
            pytest.fail(f"let in {what}")

    authority.icac, holder = through(issue(root, [(ICAC_ID, 2)], is_ca=True))
    resumption = {6: os.urandom(16), 7: os.urandom(16)}
    assert peer.case(authority, NODE, holder, extra=resumption).read(ON_OFF) is False


@linux_only
def test_a_peer_has_only_the_privilege_of_its_certificate(peer, authority, admin):
    def rule(privilege, subject):
        return {1: privilege, 2: 2, 3: [subject], 4: None}

    def may(client):
        def succeeds(call, *arguments):
            try:
                call(*arguments)
            except StatusError as error:
                assert error.status == Status.UNSUPPORTED_ACCESS
                return False
            return True

        calls = [client.read, client.invoke, client.write, client.read]
        return [succeeds(c, *a) for c, a in zip(calls, [[ON_OFF], [TOGGLE], [STARTUP, 1], [ACL]])]

    view, operate, manage, administer = 1, 3, 4, 5
    rules = [(administer, ADMINISTRATOR), (view, 1), (operate, 2), (manage, 0xFFFFFFFD_0007_0002)]
    admin.write(ACL, [rule(*pair) for pair in rules])
    peers = [(9, []), (9, [0x7_0001]), (1, []), (2, []), (9, [0x1_0001, 0x7_0003])]
    for (node_id, cats), level in zip(peers, [0, 0, 1, 2, 3]):
        assert may(connect(peer, authority, node_id, cats)) == [n < level for n in range(4)]

    # A rule holds in its own fabric only.
    other = Authority(2)
    add_second_fabric(peer, admin, other)
    assert may(connect(peer, other, 2)) == [False] * 4


# Items and the privilege that each asks for, with what a peer of that level may send. A peer one
# level below is refused for want of privilege; one of that level, if refused, for another reason.
VIEW, OPERATE, MANAGE, ADMINISTER = 1, 3, 4, 5
WRITES: list[tuple[object, ...]] = [
    (STARTUP, MANAGE, None),
    (LABEL, MANAGE, "hall"),
    (NO_LOCAL_CONFIG, MANAGE, False),
    (KEY_MAP, MANAGE, []),
    (LOCATION, ADMINISTER, "DE"),
    ((0, 0x30, 0), ADMINISTER, 0),  # Breadcrumb
    (ACL, ADMINISTER, []),
]
INVOKES = [
    ((1, 3, 0x00), MANAGE, {0: 0}),  # Identify
    ((1, 3, 0x40), MANAGE, {0: 0, 1: 0}),  # TriggerEffect
    ((1, 4, 0x00), MANAGE, {0: 0x77, 1: ""}),  # AddGroup
    ((1, 4, 0x01), OPERATE, {0: 0x77}),  # ViewGroup
    ((1, 4, 0x02), OPERATE, {0: []}),  # GetGroupMembership
    ((1, 4, 0x03), MANAGE, {0: 0x77}),  # RemoveGroup
    ((1, 4, 0x04), MANAGE, {}),  # RemoveAllGroups
    ((1, 4, 0x05), MANAGE, {0: 0x77, 1: ""}),  # AddGroupIfIdentifying
    ((0, 0x33, 0x00), MANAGE, {0: bytes(16), 1: 0}),  # TestEventTrigger
    ((0, 0x33, 0x01), OPERATE, {}),  # TimeSnapshot
    *(((0, 0x30, command), ADMINISTER, None) for command in (0x00, 0x02, 0x04)),
    *(((0, 0x3C, command), ADMINISTER, None) for command in (0x00, 0x02)),
    *(((0, 0x3E, command), ADMINISTER, None) for command in (0, 2, 4, 6, 7, 9, 0x0A, 0x0B)),
    *(((0, 0x3F, command), ADMINISTER, None) for command in (0, 1, 3, 4)),
]
READS = [(ACL, ADMINISTER), (NOCS, ADMINISTER)]


@linux_only
def test_each_item_asks_for_the_privilege_of_its_own(peer, authority, admin):
    levels = {VIEW: 1, OPERATE: 2, MANAGE: 3}
    rules = [(ADMINISTER, ADMINISTRATOR), *((level, node) for level, node in levels.items())]
    admin.write(ACL, [{1: level, 2: 2, 3: [node], 4: None} for level, node in rules])
    clients = {level: connect(peer, authority, node) for level, node in levels.items()}

    def below(level):
        return max(lower for lower in clients if lower < level)

    def is_refused(action, *arguments, **options):
        return status_of(action, *arguments, **options) == Status.UNSUPPORTED_ACCESS

    for path, level, value in WRITES:
        assert is_refused(clients[below(level)].write, path, value), path
        if level in clients:
            assert not is_refused(clients[level].write, path, value), path
    for path, level, fields in INVOKES:
        timed = path[1] == 0x3C
        assert is_refused(clients[below(level)].invoke, path, {}, timed=timed), path
        if level in clients:
            assert not is_refused(clients[level].invoke, path, fields), path
    for path, level in READS:
        assert is_refused(clients[below(level)].read, path), path

    # The rules' own events are for administrators alone.
    request = tlv.encode({1: [tlv.Fields([(1, 0), (2, 0x1F), (3, 0)])], 3: True})
    answer = clients[MANAGE].exchange().request(READ, request)
    (event,) = tlv.decode(answer.payload)[2]
    assert event[0][1][0] == Status.UNSUPPORTED_ACCESS


def test_a_repeated_or_altered_message_is_not_obeyed(node, peer, admin):
    def toggle():
        exchange = admin.exchange()
        return exchange, exchange.packet(INVOKE, invoke_request(TOGGLE))

    (overtaken, late), (exchange, packet) = toggle(), toggle()
    for position in range(len(packet)):
        altered = bytearray(packet)
        altered[position] ^= 1 << position % 8
        peer.send(bytes(altered))
        peer.send(packet[:position])
        peer.run(10)
    assert (peer.inbox, switchings(node, peer)) == ([], [])

    peer.send(packet)
    exchange.receive()
    exchange.finish()
    peer.send(packet)
    assert switchings(node, peer) == [True]
    (answer,) = exchange.arrivals()
    assert answer.opcode == ACKNOWLEDGEMENT
    assert answer.acknowledged == struct.unpack_from("<I", packet, 4)[0]

    # One that was merely overtaken counts once, until it falls out of the window.
    peer.send(late)
    overtaken.receive()
    overtaken.finish()
    peer.send(late)
    assert switchings(node, peer) == [False]
    _, too_late = toggle()
    admin.session.counter += 40
    admin.read(ON_OFF)
    peer.send(too_late)
    assert switchings(node, peer) == []


@linux_only
def test_an_answer_is_repeated_at_the_peers_pace_until_it_is_acknowledged(peer, authority, admin):
    intervals = {5: {1: 1000, 2: 1000}}
    slow = peer.case(authority, NODE, authority.node(ADMINISTRATOR), extra=intervals)
    exchange = slow.exchange()
    exchange.send(INVOKE, invoke_request(TOGGLE))
    copies = []
    for _ in range(1000):
        peer.run(20)
        copies += [(peer.device.now, message) for message in exchange.arrivals()]
    assert len(copies) == 5 and len({message for _, message in copies}) == 1
    gaps = [b[0] - a[0] for a, b in itertools.pairwise(copies)]
    for gap, least in zip(gaps, [1100, 1100, 1760, 2816]):
        assert least - 20 <= gap <= least * 1.25 + 30

    slow.invoke(TOGGLE)
    peer.run(20_000)
    assert peer.inbox == []


@linux_only
def test_no_fabric_can_crowd_out_another(peer, authority, admin):
    greedy = Authority(2)
    first = add_second_fabric(peer, admin, greedy)

    latest = [connect(peer, greedy) for _ in range(20)][-3:]
    for client in [admin, *latest]:
        assert client.read(ON_OFF) is False

    # Answers that are never acknowledged take up every exchange, and must yield them.
    for _ in range(30):
        latest[0].exchange().request(INVOKE, invoke_request(TOGGLE))
    assert admin.read(ON_OFF) is False
    for _ in range(30):
        latest[0].exchange().request(TIMED, tlv.encode({0: 60_000}))
    assert admin.read(ON_OFF) is False

    goodbye = struct.pack("<HIH", 0, SECURE_CHANNEL, CLOSE_SESSION)
    latest[1].session.exchange(SECURE_CHANNEL).send(STATUS_REPORT, goodbye)
    for client in (first, latest[1]):
        with pytest.raises(Silence):
            client.read(ON_OFF)


@linux_only
@pytest.mark.parametrize("members", [1, 17])
def test_no_member_of_a_fabric_can_crowd_out_another(node, peer, authority, admin, members):
    """A member has no access rule, and opens a session more than the node has places for."""
    subscription = Subscription(admin, [ON_OFF])
    greedy = peer.elsewhere("fe80::2")
    for n in range(17):
        greedy.case(authority, NODE, authority.node(5 + n % members))
    node.host.switch(True)
    assert subscription.next()[1][0][1][2] is True

    # Handshakes left waiting by one peer hold one responder at most.
    for _ in range(2):
        greedy.begin_case(authority, NODE)
    assert connect(peer, authority).read(ON_OFF) is True
    assert subscription.next(61_000)


@linux_only
def test_strangers_neither_displace_a_handshake_nor_hold_one_for_ever(peer, authority, admin):
    slow, third = peer.elsewhere("fe80::2"), peer.elsewhere("fe80::3")
    finish = peer.begin_case(authority, NODE)
    for _ in range(30):
        peer.stranger().request(SIGMA1, b"rubbish")
    slow.begin_case(authority, NODE, extra={5: {1: 3_600_000, 2: 3_600_000}})
    with pytest.raises(Refused) as refused:
        connect(third, authority)
    assert refused.value.code == BUSY
    assert finish(authority.node(ADMINISTRATOR)).read(ON_OFF) is False

    peer.run(61_000)
    for initiator in (peer, third):
        initiator.begin_case(authority, NODE)


@linux_only
def test_a_recorded_handshake_holds_no_responder(peer, authority, admin):
    # A Sigma1 that an eavesdropper heard, sent again as the start of new handshakes.
    chosen, key = os.urandom(32), crypto.point_of(crypto.new_key().public_key())
    destination = chosen + authority.root.point + struct.pack("<QQ", authority.fabric_id, NODE)
    destination = crypto.mac(authority.group_key(authority.identity_key), destination)
    sigma1 = tlv.encode({1: chosen, 2: 77, 3: destination, 4: key})
    assert peer.stranger().request(SIGMA1, sigma1).opcode != STATUS_REPORT

    for wait in (0, 61_000):
        peer.run(wait)
        again = peer.stranger().request(SIGMA1, sigma1)
        assert again.opcode == STATUS_REPORT
        assert struct.unpack_from("<HIH", again.payload)[2] == INVALID_PARAMETER
        assert connect(peer, authority).read(ON_OFF) is False


def test_a_flood_neither_stops_the_timers_nor_fills_the_log(node, peer, admin):
    device = node.device
    question = b"\xc0\x0c\0\xff\0\1"
    long_query = struct.pack("!6H", 1, 0, 201, 0, 0, 0) + b"\1a\0\0\xff\0\1" + question * 200

    arm_fail_safe(admin, 1)
    start, log_size = device.now, len(device.log)
    while device.now - start < 1500:
        for _ in range(6):
            peer.stranger().send(SIGMA1, b"rubbish")
        peer.air.send(packets.udp(5353, 5353, long_query))
        peer.run(2)
    assert [report.value for report in node.host.reports()] == [CommissioningStatus.FAILED]
    assert len(device.log[log_size:].splitlines()) < 10


def mutated(chance, data):
    data = bytearray(data)
    for _ in range(chance.randint(1, 3)):
        at, other = chance.randrange(len(data) + 1), chance.randbytes(chance.choice([0, 1, 1, 9]))
        data[at : at + chance.choice([0, 1, 1, 1, 50])] = other
    return bytes(data)


def test_malformed_packets_leave_the_node_serving(node, peer, authority, admin):
    chance = random.Random(1)
    node.host.commission()
    off_the_curve = b"\4" + bytes(63) + b"\1"
    pbkdf_request = tlv.encode({1: bytes(32), 2: 1, 3: 0, 4: False, 5: {1: 500}})
    sigma1 = tlv.encode({1: bytes(32), 2: 1, 3: bytes(32), 4: off_the_curve})

    with pytest.raises(Refused) as refused:
        peer.begin_case(authority, NODE, extra={4: off_the_curve})
    assert refused.value.code == INVALID_PARAMETER
    exchange = peer.stranger()
    exchange.request(PBKDF_REQUEST, pbkdf_request)
    assert exchange.request(PAKE1, tlv.encode({1: off_the_curve})).opcode == STATUS_REPORT

    # Without a session the interaction model is out of reach.
    peer.stranger().session.exchange(1).send(INVOKE, invoke_request(TOGGLE))
    assert switchings(node, peer) == []

    for _ in range(200):
        opcode, payload = chance.choice([(PBKDF_REQUEST, pbkdf_request), (SIGMA1, sigma1)])
        peer.send(mutated(chance, peer.stranger().packet(opcode, payload)))
        peer.send(chance.randbytes(chance.choice([1, 8, 24, 1400])))
        header = struct.pack("<BBHH", chance.randrange(32), opcode, 1, chance.randrange(3))
        peer.send(admin.session.seal(mutated(chance, header + payload)))
        peer.run(20)
    peer.inbox.clear()

    holder = authority.node(ADMINISTRATOR, cats=[0x1_0001])
    for _ in range(30):
        damaged = mutated(chance, holder.certificate)
        if damaged != holder.certificate:
            with pytest.raises(Refused):
                peer.case(authority, NODE, holder._replace(certificate=damaged))
    assert peer.case(authority, NODE, holder).read(ON_OFF) is False
