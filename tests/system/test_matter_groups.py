"""Group keys, and commands and writes that are sent to a group."""

import itertools
import os
import re

import pytest

from matter_peer import Authority
from matter_peer.commissioner import ADMINISTRATOR, add_second_fabric, connect
from matter_peer.interaction import INVOKE, WRITE, invoke_request, status_of, write_request
from matter_peer.messages import group_packet
from matter_peer.model import (
    ACL,
    GROUP_TABLE,
    KEY_MAP,
    LABEL,
    LIST_KEYS,
    ON_TIME,
    READ_KEYS,
    REMOVE_KEYS,
    STARTUP,
    WRITE_KEYS,
    Status,
)
from tools.host.channels.matter import FrameType

ADD_GROUP, REMOVE_GROUP = (1, 4, 0), (1, 4, 3)
OPERATE, MANAGE, ADMINISTER = 3, 4, 5

GROUP, KEY_SET = 0x1234, 0x42
OLD_KEY, NEW_KEY = os.urandom(16), os.urandom(16)
KEYS = {0: KEY_SET, 1: 0, 2: OLD_KEY, 3: 1, 4: NEW_KEY, 5: 2, 6: None, 7: None}


def join_group(admin):
    admin.invoke(WRITE_KEYS, {0: KEYS})
    admin.write(KEY_MAP, [{1: group, 2: KEY_SET} for group in (GROUP, GROUP + 1)])
    assert admin.invoke(ADD_GROUP, {0: GROUP, 1: ""})[0] == 0


def grant_groups(admin, privilege):
    own = {1: ADMINISTER, 2: 2, 3: [ADMINISTRATOR], 4: None}
    admin.write(ACL, [own, {1: privilege, 2: 3, 3: None, 4: None}])


def test_a_group_command_needs_the_key_the_membership_and_a_rule(node, peer, authority, admin):
    counters = itertools.count(2**32 - 4)

    def obeyed(key=NEW_KEY, group=GROUP, sender=1, counter=None, private=False):
        counter = next(counters) % 2**32 if counter is None else counter
        toggle = invoke_request((None, 6, 2))
        key = authority.group_key(key)
        packet = group_packet(key, group, sender, counter, INVOKE, toggle, private)
        peer.send_to_group(authority, GROUP, packet)
        peer.run(100)
        assert peer.inbox == []
        return any(report.type == FrameType.SWITCH_STATE for report in node.host.reports())

    join_group(admin)
    assert admin.read(GROUP_TABLE) == [{1: GROUP, 2: [1], 0xFE: 1}]
    assert not obeyed()

    grant_groups(admin, OPERATE)
    assert obeyed() and obeyed(OLD_KEY) and obeyed(private=True) and obeyed()
    assert not obeyed(os.urandom(16))
    assert not obeyed(authority.identity_key)
    assert not obeyed(group=GROUP + 1)

    # The counter has just come round. Each sender has its own.
    assert (
        not obeyed(counter=0)
        and not obeyed(counter=2**32 - 1)
        and not obeyed(counter=2**32 - 5)
    )
    assert obeyed(sender=2, counter=0)

    peer.run(3000)
    node.restart()
    assert obeyed()
    admin = connect(peer, authority)
    admin.invoke(REMOVE_GROUP, {0: GROUP})
    assert not obeyed()
    admin.invoke(ADD_GROUP, {0: GROUP, 1: ""})
    assert obeyed()
    admin.invoke(REMOVE_KEYS, {0: KEY_SET})
    assert admin.read(KEY_MAP) == [] and not obeyed()


@pytest.mark.parametrize("board", ["linux"])
def test_a_group_write_reaches_only_members_and_needs_the_privilege(peer, authority, admin):
    key, counters = authority.group_key(NEW_KEY), itertools.count(1)

    def written(path, value, endpoint=None):
        request = write_request((endpoint, *path[1:]), value)
        packet = group_packet(key, GROUP, 1, next(counters), WRITE, request)
        peer.send_to_group(authority, GROUP, packet)
        peer.run(100)
        assert peer.inbox == []
        return admin.read(path) == value

    join_group(admin)
    assert not written(ON_TIME, 5)
    grant_groups(admin, OPERATE)
    assert written(ON_TIME, 5) and not written(STARTUP, 1)
    grant_groups(admin, MANAGE)
    assert written(STARTUP, 1) and not written(STARTUP, 3)
    assert not written(LABEL, "root") and not written(LABEL, "root", endpoint=0)


@pytest.mark.parametrize("board", ["linux"])
def test_key_sets_are_checked_kept_secret_and_kept_apart(peer, admin):
    faults = [
        ({2: None, 3: None}, Status.INVALID_COMMAND),
        ({3: 0}, Status.INVALID_COMMAND),
        ({5: 1}, Status.INVALID_COMMAND),
        ({5: None}, Status.INVALID_COMMAND),
        ({4: None, 5: None, 6: NEW_KEY, 7: 9}, Status.INVALID_COMMAND),
        ({1: 1}, Status.INVALID_COMMAND),
        ({4: bytes(15)}, Status.CONSTRAINT_ERROR),
    ]
    for fault, expected in faults:
        assert status_of(admin.invoke, WRITE_KEYS, {0: KEYS | fault}) == expected, fault

    for key_set in (KEY_SET, 7, 7):
        admin.invoke(WRITE_KEYS, {0: KEYS | {0: key_set}})
    assert status_of(admin.invoke, WRITE_KEYS, {0: KEYS | {0: 8}}) == Status.RESOURCE_EXHAUSTED
    assert admin.invoke(LIST_KEYS) == {0: [0, KEY_SET, 7]}
    assert admin.invoke(READ_KEYS, {0: KEY_SET}) == {0: KEYS | {2: None, 4: None}}
    assert status_of(admin.invoke, REMOVE_KEYS, {0: 0}) == Status.INVALID_COMMAND

    admin.write(KEY_MAP, [{1: GROUP, 2: KEY_SET}])
    assert status_of(admin.write, KEY_MAP, [{1: GROUP, 2: 0}]) == Status.CONSTRAINT_ERROR
    five_groups = [{1: group, 2: 7} for group in range(1, 6)]
    assert status_of(admin.write, KEY_MAP, five_groups) == Status.RESOURCE_EXHAUSTED

    neighbour = add_second_fabric(peer, admin, Authority(2))
    for command in (READ_KEYS, REMOVE_KEYS):
        assert status_of(neighbour.invoke, command, {0: KEY_SET}) == Status.NOT_FOUND
    assert neighbour.read(KEY_MAP) == []
    neighbour.write(KEY_MAP, [{1: 9, 2: 9, 0xFE: 1}])
    assert admin.read(KEY_MAP) == [{1: GROUP, 2: KEY_SET, 0xFE: 1}]


@pytest.mark.parametrize("board", ["linux"])
def test_forged_group_packets_are_counted_in_few_lines_and_take_no_counter(
    node, peer, authority, admin
):
    join_group(admin)
    grant_groups(admin, OPERATE)
    key, toggle = authority.group_key(NEW_KEY), invoke_request((None, 6, 2))
    log_size = len(node.device.log)
    for counter in range(1, 201):
        forged = bytearray(group_packet(key, GROUP, 1, counter, INVOKE, toggle))
        forged[-1] ^= 1
        peer.send_to_group(authority, GROUP, bytes(forged))
        peer.run(2)
    peer.run(1000)

    lines = node.device.log[log_size:]
    counts = re.findall(r"Dropped group packets that failed to decrypt: (\d+)", lines)
    assert len(lines.splitlines()) < 10 and sum(map(int, counts)) == 200
    peer.send_to_group(authority, GROUP, group_packet(key, GROUP, 1, 1, INVOKE, toggle))
    assert node.host.next(FrameType.SWITCH_STATE) is True
