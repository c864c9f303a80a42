"""The power fails in mid-write, at points all through each thing that changes the flash.

`--cut-every N` moves the cut on by N bytes at a time, for a sweep as dense as there is time for.
"""

import contextlib
import hashlib
import itertools
import shutil
import struct

import pytest

import object_store
from key_store import record
from matter_node import SAVE_DELAY_MS
from matter_peer import Authority, Refused, commissioner
from matter_peer.model import ACL, LABEL, LOCATION
from tools.host import Halted
from tools.host.channels.ble import Ble, Command, Pairing
from tools.host.channels.crypto_backup import CryptoBackup
from tools.host.channels.matter import FrameType, Matter
from tools.host.identity import Identity
from tools.host.phone import Phone

pytestmark = pytest.mark.parametrize("board", ["linux"])

UNIQUE_ID, BOOT_COUNT, MIGRATION_COUNTER = 0x87318, 0x87321, 0x87403
KEY_MAP, FIRST_SLOT, SLOT_COUNT = 0x87500, 0x87501, 255


@pytest.fixture
def sweep(cold_device, tmp_path, pytestconfig):
    """A generator that runs `action` over and over, each time from the flash as it is now.

    It calls `begin` first, with the power off. The action yields a name for each step that the
    device has acknowledged, and each round yields the list of those. The first round is not cut.
    The others are cut every `step` bytes, or else once in each object that the first has stored,
    in its header and in its data by turns.
    """
    device, state = cold_device, cold_device.state_dir

    def attempt(action):
        acknowledged = []
        try:
            for name in action():
                acknowledged.append(name)
        except Halted:
            assert "[CRASH]" not in device.log
        return acknowledged

    def points_since(start):
        written = [each for each in object_store.records(state) if each.start >= start]
        for number, each in enumerate(written):
            yield (each.start + 5 if number % 2 else each.end - 1) - start
        yield written[-1].end - start

    def rounds(begin, action, step=None):
        device.power_off()
        saved = shutil.copytree(state, tmp_path / "saved")

        def rewind():
            device.power_off()
            shutil.rmtree(state)
            shutil.copytree(saved, state)
            begin()

        rewind()
        step = pytestconfig.getoption("cut_every") or step
        start = None if step else object_store.end(state)
        everything = list(action())
        budgets = itertools.count(1, step) if step else list(points_since(start))
        yield everything

        for budget in budgets:
            print(f"Cutting the power after {budget} bytes")
            rewind()
            device.command(f"cut {budget}")
            acknowledged = attempt(action)
            if not device.halted:
                assert step and budget > 1
                return
            yield acknowledged

    return rounds


def key_hash(key):
    return hashlib.sha256(key).digest()[:2]


def matter_keys(device):
    """The keys of the node's store, in which every slot must agree with the saved map."""
    device.run(SAVE_DELAY_MS)
    objects = object_store.read(device.state_dir)
    hashes = struct.iter_unpack("2s", objects.get(KEY_MAP, bytes(2 * SLOT_COUNT)))
    keys = []
    for slot, (saved,) in enumerate(hashes, FIRST_SLOT):
        assert (slot in objects) == any(saved), hex(slot)
        if slot in objects:
            prefixes = (objects[slot][:size] for size in range(1, 33))
            keys.append({key_hash(key): key for key in prefixes}[saved].decode("latin-1"))
    assert len(keys) == len(set(keys))
    return keys


def whole_fabrics(node, peer, authorities):
    """Sessions in those of the fabrics that are there. The others must have left no trace."""
    sessions = []
    for authority in authorities:
        with contextlib.suppress(Refused):
            sessions.append(commissioner.connect(peer, authority))
    assert [len(session.read(ACL)) for session in sessions] == [1] * node.fabrics_at_start
    indices = {key.split("/")[1] for key in matter_keys(node.device) if key.startswith("f/")}
    assert len(indices) == node.fabrics_at_start
    return sessions


def test_pairing(device, sweep):
    ble, first, second = Ble(device), Phone(device, 1), Phone(device, 2)

    def begin():
        device.restart()
        ble.start()

    def pair(phone):
        assert phone.connect() and phone.pair()
        assert ble.report().pairing == Pairing.PAIRED

    def leave(phone):
        assert phone.disconnect() and ble.report()

    # Each step yields the phone that is then bonded.
    def change_phones():
        for _ in range(2):
            pair(first)
            yield first
            leave(first)
        assert ble.command(Command.FORGET_PAIRING).result
        yield None
        pair(second)
        yield second

    begin()
    for bonded in sweep(begin, change_phones):
        begin()
        owner = bonded[-1] if bonded else None
        is_paired = ble.status().pairing == Pairing.PAIRED
        if len(bonded) == 1:
            # A second pairing was under way. The phone may have to repeat it, but must get in.
            assert is_paired
            pair(first)
        elif is_paired:
            phone = owner or (second if bonded else first)
            assert phone.connect() and phone.encrypt()
        else:
            # A bond that had been reported can be gone only if it was being forgotten.
            assert owner is None or len(bonded) == 2
            pair(second)


def test_provisioning(device, shell, sweep):
    identity, backup = Identity(), CryptoBackup(device)
    identity.provision(shell)
    expected = backup.read()
    backup.wipe()

    def begin():
        device.restart()
        shell.spawn()

    def provision():
        for name in identity.records:
            identity.write_record(shell, name)
            yield name

    for acknowledged in sweep(begin, provision, step=181):
        device.restart()
        Matter(device).start(identity.declaration)
        size = sum(len(record(*name, identity.records[name])) for name in acknowledged)
        assert backup.read()[:size] == expected[:size]

        shell.spawn()
        assert "RET: 0" in shell.run("crypto wipe 0")
        identity.provision(shell)
        assert backup.read() == expected


def test_commissioning(node, peer, authority, sweep):
    def commission():
        node.host.commission()
        admin = commissioner.commission(peer, authority, node.identity.passcode)
        yield "fabric"
        admin.write(LOCATION, "NZ")
        yield "location"
        admin.write(LABEL, "porch")
        yield "label"

    for acknowledged in sweep(node.restart, commission):
        node.restart()
        sessions = whole_fabrics(node, peer, [authority])
        assert sessions or "fabric" not in acknowledged
        if "location" in acknowledged:
            assert sessions[0].read(LOCATION) == "NZ"
        if "label" in acknowledged:
            assert sessions[0].read(LABEL) == "porch"
        if not sessions:
            assert next(commission()) == "fabric"


def test_factory_reset(node, peer, authority, admin, sweep):
    device, other = node.device, Authority(2)
    admin.write(LABEL, "porch")
    node.host.commission()
    commissioner.commission(peer, other, node.identity.passcode)
    device.run(SAVE_DELAY_MS)

    def reset():
        node.host.reset()
        for _ in range(node.fabrics_at_start):
            yield node.host.next(FrameType.FABRIC_COUNT_UPDATE)
        device.run(SAVE_DELAY_MS)

    for counts in sweep(node.restart, reset):
        node.restart()
        assert len(whole_fabrics(node, peer, [authority, other])) <= min(counts, default=2)

        # The host asks again, as it would.
        list(reset())
        assert matter_keys(device) == []

    node.restart()
    node.host.commission()
    assert commissioner.commission(peer, other, node.identity.passcode).read(LABEL) == ""


def test_migration(node, peer, authority, admin, sweep):
    device = node.device
    admin.write(LABEL, "porch")
    keys = [key.encode() for key in matter_keys(device)]
    device.power_off()

    # The same node, as the oldest firmware would have stored it.
    new = object_store.read(device.state_dir)
    old = {KEY_MAP: b"".join(key.ljust(33, b"\0") for key in keys).ljust(120 * 33, b"\0")}
    old |= {slot: new[slot].removeprefix(key) for slot, key in enumerate(keys, FIRST_SLOT)}
    old[UNIQUE_ID] = new[UNIQUE_ID]
    moves = [(0x87321 + n, 0x87220 + n, struct.pack("<I", 100 + n)) for n in range(8)]
    moves += [(0x87400, BOOT_COUNT, b"\x29\0\0\0"), (0x87401, 0x87322, b"\7\0\0\0")]
    moves += [(0x87308, 0x87218, b"\x09\0")]
    old |= {source: value for source, _, value in moves}
    object_store.write(device.state_dir, old)

    expected = {key: None for key in old} | {MIGRATION_COUNTER: b"\4\0\0\0"}
    expected |= {key: value for key, value in new.items() if key >= KEY_MAP or key == UNIQUE_ID}
    expected |= {target: value for _, target, value in moves}
    del expected[BOOT_COUNT]

    def start():
        device.boot()
        yield Matter(device).start(node.identity.declaration)

    for _ in sweep(device.power_cycle, start):
        device.power_cycle()
        assert list(start()) == [(False, 1)]
        objects = object_store.read(device.state_dir)
        assert int.from_bytes(objects[BOOT_COUNT], "little") in (42, 43)
        assert {key: objects.get(key) for key in expected} == expected

    node.restart()
    assert commissioner.connect(peer, authority).read(LABEL) == "porch"
