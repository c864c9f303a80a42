"""The interaction model and the clusters, message by message and in device time."""

import ipaddress
import random

import packets
import pytest

from matter_peer import Authority, commissioner, tlv
from matter_peer.interaction import (
    INVOKE,
    READ,
    REPORT,
    STATUS_RESPONSE,
    SUBSCRIBE,
    TIMED,
    WRITE,
    Subscription,
    invoke_request,
    path,
    status_of,
)
from matter_peer.model import (
    ACL,
    KEY_MAP,
    LABEL,
    LOCATION,
    NETWORK_INTERFACES,
    NOCS,
    NO_LOCAL_CONFIG,
    OFF,
    OFF_WAIT_TIME,
    OFF_WITH_EFFECT,
    ON,
    ON_OFF,
    ON_TIME,
    REBOOT_COUNT,
    RECALL,
    REMOVE_FABRIC,
    REVOKE,
    ROOTS,
    SCENE_CONTROL,
    STARTUP,
    TIMED_ON,
    UNIQUE_ID,
    UP_TIME,
    WRITE_KEYS,
    Status,
)
from matter_peer.tlv import Fields

pytestmark = pytest.mark.parametrize("board", ["linux"])

ANY = (None, None, None)
ADMINISTRATOR = {1: 5, 2: 2, 3: [commissioner.ADMINISTRATOR], 4: None}


def join(node, peer, authority):
    node.host.commission()
    return commissioner.commission(peer, authority, node.identity.passcode)


def converse(client, *messages):
    """Sends messages in one exchange, and returns the opcode and the fields of the last answer."""
    exchange = client.exchange()
    for opcode, fields in messages:
        answer = exchange.request(opcode, fields if type(fields) is bytes else tlv.encode(fields))
    exchange.finish()
    return answer.opcode, tlv.decode(answer.payload)


def read(client, request):
    """The chunks of the answer."""
    exchange = client.exchange()
    chunks = [tlv.decode(exchange.request(READ, tlv.encode(request)).payload)]
    while chunks[-1].get(3):
        chunks.append(tlv.decode(exchange.request(STATUS_RESPONSE, tlv.encode({0: 0})).payload))
    exchange.finish()
    return chunks


def items(chunks, tag):
    """The reports of attributes (tag 1) or of events (tag 2). Each is a status (0) or data (1)."""
    return [item for chunk in chunks for item in chunk.get(tag, [])]


def test_paths_that_lead_nowhere(admin):
    missing = {
        (2, 6, 0): Status.UNSUPPORTED_ENDPOINT,
        (0, 6, 0): Status.UNSUPPORTED_CLUSTER,
        (0, 0x1F, 1): Status.UNSUPPORTED_ATTRIBUTE,
    }
    for parts, status in missing.items():
        assert status_of(admin.write, parts, 0) == status

    # Wildcards that match nothing are passed over, and a mistake spoils no other path.
    paths = [*missing, (2, None, None), (None, 7, 0), (None, None, 0xFFFD)]
    request = {0: [path(parts) for parts in paths], 1: [path((0, 0x28, 9), 1)], 3: True}
    chunks = read(admin, request)
    assert [item[0][1][0] for item in items(chunks, 1) if 0 in item] == list(missing.values())
    assert sum(1 in item for item in items(chunks, 1)) == 12
    assert [item[0][1][0] for item in items(chunks, 2)] == [Status.UNSUPPORTED_EVENT]

    assert status_of(admin.invoke, (2, 6, 0)) == Status.UNSUPPORTED_ENDPOINT
    assert status_of(admin.invoke, (0, 0x3C, 1), {0: 180}, timed=True) == Status.UNSUPPORTED_COMMAND
    assert status_of(admin.invoke, (1, 3, 0), {0: "long"}) == Status.INVALID_COMMAND


def test_requests_that_are_refused_as_a_whole(admin):
    on = {0: path(ON, 0), 1: {}}
    label = {1: path(LABEL), 2: "written"}
    cases = [
        (READ, b"\x15\x36\x00", Status.INVALID_ACTION),
        (READ, {3: True}, Status.INVALID_ACTION),
        (READ, {0: [path((None, None, 0))], 3: True}, Status.INVALID_ACTION),
        (READ, {0: [path((0x10001, 6, 0))], 3: True}, Status.INVALID_ACTION),
        (READ, {0: [path((9, 9, 9))] * 40, 3: True}, Status.PATHS_EXHAUSTED),
        (SUBSCRIBE, {0: True, 1: 9, 2: 8, 3: [path(ANY)], 7: True}, Status.INVALID_ACTION),
        (SUBSCRIBE, {0: True, 1: 0, 2: 8, 3: [path((9, 9, 9))], 7: True}, Status.INVALID_ACTION),
        (WRITE, {1: False, 2: [label, {1: path(ANY), 2: 0}]}, Status.INVALID_ACTION),
        (WRITE, {1: False, 2: [label] * 40}, Status.RESOURCE_EXHAUSTED),
        (WRITE, {1: True, 2: [label]}, Status.TIMED_REQUEST_MISMATCH),
        (INVOKE, {0: False, 1: False, 2: [on, on]}, Status.INVALID_ACTION),
        (INVOKE, {0: False, 1: True, 2: [on]}, Status.TIMED_REQUEST_MISMATCH),
        (REPORT, {0: 1}, Status.INVALID_ACTION),
        (0x7F, {}, Status.INVALID_ACTION),
    ]
    for opcode, request, status in cases:
        answer, fields = converse(admin, (opcode, request))
        assert (answer, fields[0]) == (STATUS_RESPONSE, status), request
    assert (admin.read(LABEL), admin.read(ON_OFF)) == ("", False)


def test_timed_requests(admin, peer):
    assert status_of(admin.invoke, REVOKE) == Status.NEEDS_TIMED_INTERACTION
    _, fields = converse(admin, (TIMED, {0: 500}), (INVOKE, invoke_request(ON)))
    assert fields[0] == Status.TIMED_REQUEST_MISMATCH

    late = admin.exchange()
    late.request(TIMED, tlv.encode({0: 500}))
    late.finish()
    peer.run(600)
    answer = late.request(INVOKE, invoke_request(ON, timed=True))
    assert tlv.decode(answer.payload)[0] == Status.TIMEOUT
    assert admin.read(ON_OFF) is False

    # Those that are never followed up give their places back.
    for _ in range(30):
        converse(admin, (TIMED, {0: 100}))
        peer.run(5000)
    admin.invoke(ON, timed=True)
    assert admin.read(ON_OFF) is True


def test_writes_are_checked_against_type_range_and_version(admin):
    cases = [
        (STARTUP, 2, Status.SUCCESS),
        (STARTUP, None, Status.SUCCESS),
        (STARTUP, 3, Status.CONSTRAINT_ERROR),
        (STARTUP, 0xFF, Status.CONSTRAINT_ERROR),
        (ON_TIME, 0xFFFF, Status.SUCCESS),
        (ON_TIME, 0x10000, Status.CONSTRAINT_ERROR),
        (ON_TIME, None, Status.CONSTRAINT_ERROR),
        (LABEL, "x" * 32, Status.SUCCESS),
        (LABEL, "y" * 33, Status.CONSTRAINT_ERROR),
        (LABEL, b"bytes", Status.CONSTRAINT_ERROR),
        (LOCATION, "D", Status.CONSTRAINT_ERROR),
        (ACL, 0, Status.CONSTRAINT_ERROR),
        (ON_OFF, True, Status.UNSUPPORTED_WRITE),
    ]
    for parts, value, status in cases:
        before = admin.read(parts)
        assert status_of(admin.write, parts, value) == status, (parts, value)
        assert admin.read(parts) == (before if status else value)

    request = {0: [path((1, 6, None))], 3: True}
    (version,) = {item[1][0] for item in items(read(admin, request), 1)}
    if_changed = request | {4: [{0: path((1, 6), 1), 1: version}]}
    assert items(read(admin, if_changed), 1) == []
    for status in (Status.SUCCESS, Status.DATA_VERSION_MISMATCH):
        _, fields = converse(admin, (WRITE, {1: False, 2: [{0: version, 1: path(ON_TIME), 2: 1}]}))
        assert fields[0][0][1][0] == status
    assert len(items(read(admin, if_changed), 1)) == 10


def test_an_access_list_can_be_rewritten_in_chunks(admin):
    def chunk(value, more, **append):
        return WRITE, {1: False, 2: [{1: path(ACL, **append), 2: value}], 3: more}

    def appended(value, more):
        return chunk(value, more, index=(5, None))

    viewer = {1: 1, 2: 2, 3: [7], 4: [{0: 6, 1: 1, 2: None}]}
    (last_event,) = items(read(admin, {1: [path((0, 0x1F, 0), 1)], 3: True}), 2)
    converse(admin, chunk([], True), appended(viewer, True), appended(ADMINISTRATOR, False))
    assert admin.read(ACL) == [viewer | {0xFE: 1}, ADMINISTRATOR | {0xFE: 1}]

    since = {1: [path(ANY, 1)], 2: [{1: last_event[1][1] + 1}], 3: True}
    events = [item[1][7] for item in items(read(admin, since), 2)]
    added, removed = 1, 2
    assert [(event[3], event[4][1]) for event in events] == [(removed, 5), (added, 1), (added, 5)]

    assert status_of(admin.write, ACL, [ADMINISTRATOR] * 5) == Status.RESOURCE_EXHAUSTED
    assert status_of(admin.write, ACL, [{**viewer, 2: 1}]) == Status.CONSTRAINT_ERROR
    assert len(admin.read(ACL)) == 2

    # The allowance ends with the exchange.
    admin.write(ACL, [])
    _, fields = converse(admin, appended(ADMINISTRATOR, False))
    # The path says that it was an item that failed, and not a new write of the whole list.
    assert fields[0] == [{0: dict(path(ACL, index=(5, None))), 1: {0: Status.UNSUPPORTED_ACCESS}}]


def test_wildcards_show_only_what_the_reader_may_see(node, peer, authority, admin):
    def sees(client):
        chunks = read(client, {0: [path(ANY)], 1: [path(ANY, 1)], 3: False})
        values = {tuple(item[1][1].values()): item[1][2] for item in items(chunks, 1)}
        rule_events = [item[1][7] for item in items(chunks, 2) if item[1][0][2] == 0x1F]
        return values, {event[0xFE] for event in rule_events}

    viewer_rule = {1: 1, 2: 2, 3: [7], 4: [{0: None, 1: 0, 2: None}]}
    admin.write(ACL, [ADMINISTRATOR, viewer_rule])
    viewer = commissioner.connect(peer, authority, as_node=7)
    values, event_fabrics = sees(viewer)
    assert {endpoint for endpoint, *_ in values} == {0}
    assert LABEL in values and ACL not in values and NOCS not in values
    assert event_fabrics == set()

    values, event_fabrics = sees(join(node, peer, Authority(2)))
    assert values[ACL] == [{0xFE: 1}, {0xFE: 1}, ADMINISTRATOR | {0xFE: 2}]
    assert event_fabrics == {2}

    # A subscription does not outlive the privilege.
    subscription = Subscription(viewer, [LABEL])
    admin.write(ACL, [ADMINISTRATOR])
    admin.write(LABEL, "secret")
    assert 1 not in subscription.next()


def test_the_first_rule_of_a_fabric_names_who_added_it(admin, peer):
    def author(client):
        (event,) = items(read(client, {1: [path((0, 0x1F, 0), 1)], 3: True}), 2)
        return {"node": event[1][7][1], "passcode": event[1][7][2]}

    second = commissioner.add_second_fabric(peer, admin, Authority(2))
    assert author(admin) == {"node": None, "passcode": 0}
    assert author(second) == {"node": commissioner.ADMINISTRATOR, "passcode": None}


def test_a_long_list_is_reported_item_by_item(node, peer):
    authorities = [Authority(fabric_id) for fabric_id in range(1, 6)]
    admin, *_ = [join(node, peer, authority) for authority in authorities]
    assert len(read(admin, {0: [path(ROOTS)], 3: True})) > 1
    assert admin.read(ROOTS) == [authority.root.certificate for authority in authorities]


def test_a_subscription_keeps_its_intervals(node, admin, peer):
    subscription = Subscription(admin, [ON_OFF], [(0, 0x1F, 0, False)], floor=2, ceiling=10)
    start = node.device.now
    for on in (True, False, True):
        node.host.switch(on)
    admin.write(LABEL, "not subscribed")
    assert [item[1][2] for item in subscription.next(3000)[1]] == [True]
    assert node.device.now - start >= 1900

    assert subscription.is_silent(9500)
    assert subscription.next().keys() == {0, 4, 0xFF}

    # An event that is not urgent waits for the next report.
    admin.write(ACL, [ADMINISTRATOR] * 2)
    assert subscription.is_silent(8000)
    assert len(subscription.next(2500)[2]) == 1
    urgent = Subscription(admin, events=[(0, 0x1F, 0, True)])
    admin.write(ACL, [ADMINISTRATOR])
    assert len(urgent.next()[2]) == 1


def test_how_subscriptions_end(node, admin, peer):
    replaced = Subscription(admin, [ON_OFF])
    refused = Subscription(admin, [ON_OFF], keep=False)
    kept = Subscription(admin, [ON_OFF])
    node.host.switch(True)
    refused.next(status=0x7D)
    kept.next()
    node.host.switch(False)
    kept.next()
    assert replaced.is_silent(500) and refused.is_silent(500)

    # One that the peer stops answering.
    node.host.switch(True)
    peer.run(60_000)
    peer.inbox.clear()
    node.host.switch(False)
    assert kept.is_silent(70_000)


def test_one_fabric_cannot_crowd_out_the_subscriptions_of_another(node, admin, peer):
    modest = [Subscription(admin, [ON_OFF]) for _ in range(3)]
    greedy = join(node, peer, Authority(2))
    *_, newest = [Subscription(greedy, [LABEL]) for _ in range(40)]
    node.host.switch(True)
    assert all(subscription.next()[1] for subscription in modest)
    # It may have to wait until the node has given up on the others, which nobody answers.
    admin.write(LABEL, "new")
    assert newest.next(40_000)[1]


def test_one_fabric_cannot_hold_every_exchange_with_unanswered_reports(node, admin, peer):
    modest, greedy = Subscription(admin, [ON_OFF]), Authority(2)
    join(node, peer, greedy)
    an_hour = {5: {1: 3_600_000, 2: 3_600_000}}
    holder = greedy.node(commissioner.ADMINISTRATOR)
    slow = peer.case(greedy, commissioner.NODE, holder, extra=an_hour)
    for _ in range(12):
        Subscription(slow, [LABEL])
    admin.write(LABEL, "never answered")
    for _ in range(4):
        slow.exchange().send(TIMED, tlv.encode({0: 60_000}))
        peer.run(100)

    admin.invoke(ON)
    assert modest.next()[1]


def test_a_subscriber_hears_that_the_node_leaves(node, admin):
    subscription = Subscription(admin, events=[(0, 0x28, 2, False)], floor=30)
    node.host.reset()
    assert [event[1][7] for event in subscription.next()[2]] == [{0: 1}]


def test_a_factory_reset_forgets_the_settings_at_once_but_leaves_the_light_on(node, admin, peer):
    admin.write(LABEL, "Hall")
    admin.write(LOCATION, "DE")
    admin.write(NO_LOCAL_CONFIG, True)
    admin.write(STARTUP, 2)
    admin.invoke(ON)
    node.host.reset()
    peer.run(1000)

    owner = join(node, peer, Authority(2))
    paths = (LABEL, LOCATION, NO_LOCAL_CONFIG, STARTUP, ON_OFF)
    assert [owner.read(item) for item in paths] == ["", "XX", False, 0, True]


def test_what_follows_a_factory_reset_in_the_same_run_lasts(node, admin, peer):
    def event_numbers(client):
        return [item[1][1] for item in items(read(client, {1: [path(ANY, 1)], 3: True}), 2)]

    old_id = admin.read(UNIQUE_ID)
    admin.write(LABEL, "again")
    node.host.reset()
    peer.run(1000)
    authority = Authority(2)
    owner = join(node, peer, authority)
    owner.write(LABEL, "again")
    before, new_id = event_numbers(owner), owner.read(UNIQUE_ID)
    assert owner.read(REBOOT_COUNT) == 0

    node.restart()
    owner = commissioner.connect(peer, authority)
    assert owner.read(LABEL) == "again"
    assert owner.read(UNIQUE_ID) == new_id != old_id
    assert min(event_numbers(owner)) > max(before)


def test_the_timed_light(node, admin, peer):
    def state():
        return admin.read(ON_OFF), admin.read(ON_TIME) > 0, admin.read(OFF_WAIT_TIME) > 0

    admin.invoke(TIMED_ON, {0: 1, 1: 20, 2: 30})
    assert state() == (False, False, False), "only when on"
    admin.invoke(TIMED_ON, {0: 0, 1: 20, 2: 30})
    peer.run(1500)
    assert state() == (True, True, True)
    peer.run(700)
    assert state() == (False, False, False)
    assert [value for _, value in node.host.reports()] == [True, False]

    # Switched off early, it stays off for the waiting time.
    admin.invoke(TIMED_ON, {0: 0, 1: 20, 2: 30})
    admin.invoke(OFF)
    admin.invoke(TIMED_ON, {0: 0, 1: 20, 2: 30})
    assert state() == (False, False, True)
    peer.run(3200)
    assert state() == (False, False, False)

    # The waiting time also runs out after a light that was to stay on for ever.
    admin.invoke(TIMED_ON, {0: 0, 1: 0xFFFF, 2: 30})
    admin.invoke(OFF)
    peer.run(3200)
    assert state() == (False, False, False)

    admin.invoke(RECALL)
    assert admin.read(ON_OFF) is False
    admin.invoke(OFF_WITH_EFFECT, {0: 0, 1: 0})
    assert admin.read(SCENE_CONTROL) is False
    admin.invoke(RECALL)
    assert (admin.read(ON_OFF), admin.read(SCENE_CONTROL)) == (True, True)


def test_group_membership(admin):
    add, view, membership, remove, remove_all, add_if_identifying = ((1, 4, i) for i in range(6))
    key_set = {0: 1, 1: 0, 2: bytes(16), 3: 1, 4: None, 5: None, 6: None, 7: None}
    admin.invoke(WRITE_KEYS, {0: key_set})
    admin.write(KEY_MAP, [{1: group, 2: 1} for group in (1, 2, 3)])

    outcomes = [admin.invoke(add, {0: group, 1: ""})[0] for group in (0, 1, 1, 2, 9)]
    assert outcomes == [Status.CONSTRAINT_ERROR, 0, 0, 0, Status.UNSUPPORTED_ACCESS]
    admin.invoke(add_if_identifying, {0: 3, 1: ""})
    assert admin.invoke(view, {0: 3}) == {0: Status.NOT_FOUND, 1: 3, 2: ""}
    admin.write((1, 3, 0), 10)
    admin.invoke(add_if_identifying, {0: 3, 1: ""})
    assert admin.invoke(membership, {0: []}) == {0: 1, 1: [1, 2, 3]}

    assert [admin.invoke(remove, {0: 2})[0] for _ in range(2)] == [0, Status.NOT_FOUND]
    assert admin.invoke(membership, {0: [2, 3]})[1] == [3]
    admin.invoke(remove_all)
    assert admin.invoke(membership, {0: []}) == {0: 4, 1: []}


def test_diagnostics(node, admin, peer):
    # The station's interface alone, with its MAC address and the address that the peer uses.
    station = {0: "WL0", 1: True, 2: None, 3: None, 4: packets.MAC, 5: [], 7: 1}
    station[6] = [ipaddress.IPv6Address(packets.LINK_LOCAL).packed]
    assert admin.read(NETWORK_INTERFACES) == [station]

    up_time = admin.read(UP_TIME)
    peer.run(5000)
    assert admin.read(UP_TIME) - up_time in (5, 6)
    assert admin.read(REBOOT_COUNT) == 2
    assert abs(admin.invoke((0, 0x33, 1))[0] - node.device.now) < 100
    assert status_of(admin.invoke, (0, 0x33, 0), {0: bytes(16), 1: 1}) == Status.CONSTRAINT_ERROR


def test_nonsense_from_an_administrator_leaves_the_node_serving(admin, peer):
    chance = random.Random(1)

    def anything(depth=0):
        plain = [None, True, "", "x" * 40, b"", bytes(16), bytes(32), 0, 1, 2, 5, 0xFFFF, 1 << 63]
        kind = chance.randrange(6) if depth < 3 else 0
        if kind == 4:
            return [anything(depth + 1) for _ in range(chance.randrange(3))]
        return fields(depth + 1) if kind == 5 else chance.choice(plain)

    def fields(depth=0):
        return {tag: anything(depth) for tag in range(chance.randrange(6))}

    def damaged(value):
        if chance.randrange(15) == 0:
            return anything()
        if isinstance(value, dict):
            return {tag: damaged(member) for tag, member in value.items()}
        if isinstance(value, Fields):
            return Fields((tag, damaged(member)) for tag, member in value)
        return [damaged(member) for member in value] if isinstance(value, list) else value

    accepted = items(read(admin, {0: [path((None, None, 0xFFF9))], 3: True}), 1)
    commands = [(item[1][1][2], item[1][1][3], n) for item in accepted for n in item[1][2]]
    commands.remove(REMOVE_FABRIC)  # It would end the test.
    rule = {1: 3, 2: 2, 3: [7], 4: [{0: 6, 1: 1, 2: None}]}
    filters = [{0: path((1, 6), 1), 1: 0}]
    writes = [{1: path(parts), 2: 1} for parts in (LABEL, LOCATION, STARTUP, KEY_MAP)]
    requests = [
        (READ, {0: [path(ACL)], 1: [path(ANY, 1)], 2: [{1: 0}], 3: True, 4: filters}),
        (SUBSCRIBE, {0: True, 1: 0, 2: 5, 3: [path(ON_OFF)], 4: [path(ANY, 1)], 7: True}),
        (WRITE, {1: False, 2: writes}),
    ]
    for _ in range(400):
        opcode, request = chance.choice(requests)
        exchange = admin.exchange()
        exchange.request(opcode, tlv.encode(damaged(request)))
        exchange.send(STATUS_RESPONSE, tlv.encode({0: Status.FAILURE}))
        status_of(admin.write, ACL, [ADMINISTRATOR, damaged(rule)])
        status_of(admin.invoke, chance.choice(commands), fields(), timed=True)
        peer.inbox.clear()
    assert admin.read((0, 0x28, 9)) == 3
