"""Who gets into the node, and what is left when they do not finish."""

import shutil

import pytest

import memory
from matter_peer import Authority, Refused, Silence, StatusError, crypto
from matter_peer.authority import COMMON_NAME, COUNTRY, DOMAIN_COMPONENT
from matter_peer.commissioner import (
    ADD_ROOT,
    ADMINISTRATOR,
    NODE,
    UPDATE_NOC,
    VENDOR,
    add_fabric,
    add_noc,
    add_root,
    add_second_fabric,
    arm_fail_safe,
    commission,
    complete,
    connect,
    request_key,
)
from matter_peer.model import (
    ACL,
    FABRICS,
    LABEL,
    NOCS,
    ON_OFF,
    OPEN_WINDOW,
    OWN_FABRIC,
    REMOVE_FABRIC,
    REVOKE,
    ROOTS,
    SET_LABEL,
    Status,
)
from matter_peer.peer import BUSY, NO_SHARED_ROOTS
from tools.host.board import Halted
from tools.host.channels.matter import CommissioningStatus, FrameType

linux_only = pytest.mark.parametrize("board", ["linux"])

BREADCRUMB = (0, 0x30, 0)
WINDOW = [(0, 0x3C, item) for item in range(3)]

INVALID_AUTHENTICATION, NO_FAIL_SAFE, BUSY_WITH_OTHER_ADMIN = 2, 3, 4
WRONG_KEY, INVALID_NOC, MISSING_CSR, TABLE_FULL, INVALID_SUBJECT, CONFLICT = 1, 3, 4, 5, 6, 9

PASSCODE = 20250607


def refusal(call, *arguments, **options):
    with pytest.raises((StatusError, Refused)) as caught:
        call(*arguments, **options)
    error = caught.value
    return error.code if isinstance(error, Refused) else error.cluster_status or error.status


def open_window(client, seconds=180, iterations=1000, salt=b"sixteen or more bytes"):
    verifier = crypto.Spake2p(PASSCODE, salt, iterations).verifier()
    client.invoke(OPEN_WINDOW, {0: seconds, 1: verifier, 2: 0xABC, 3: iterations, 4: salt}, True)


def fabric_data(client):
    """How many fabrics, roots and access rules the node has, whoever they belong to."""
    return [len(client.read(path, fabric_filtered=False)) for path in (FABRICS, ROOTS, ACL)]


def statuses(node):
    return [value for kind, value in progress(node) if kind == FrameType.COMMISSION_STATUS]


def progress(node):
    """The host's reports of commissioning and of the fabric count, in the order they came."""
    node.device.run(100)
    kinds = (FrameType.COMMISSION_STATUS, FrameType.FABRIC_COUNT_UPDATE)
    return [(r.type, r.value) for r in node.host.reports() if r.type in kinds]


@linux_only
def test_the_window_closes_after_twenty_wrong_guesses(node, peer):
    passcode = node.identity.passcode
    refusal(peer.pase, passcode)

    def guess(times):
        for _ in range(times - 1):
            refusal(peer.pase, passcode + 1)
        # The node's own proof tells a guesser enough, so walking away must count as well.
        peer.pase(passcode + 1, confirm=False)
        assert refusal(peer.pase, passcode) == BUSY
        peer.run(61_000)

    node.host.commission()
    guess(20)
    refusal(peer.pase, passcode)
    assert statuses(node) == []

    node.host.commission()
    guess(19)
    assert peer.pase(passcode).read(ON_OFF) is False


@linux_only
def test_a_window_lets_in_one_commissioner_with_its_own_passcode(node, peer, admin):
    refusal(peer.pase, node.identity.passcode)
    assert refusal(admin.invoke, REVOKE, timed=True) == 4
    assert refusal(open_window, admin, seconds=179) == Status.INVALID_COMMAND
    assert refusal(open_window, admin, iterations=999) == 3
    assert refusal(open_window, admin, salt=bytes(33)) == 3

    open_window(admin)
    assert [admin.read(path) for path in WINDOW] == [1, 1, VENDOR]
    assert refusal(open_window, admin) == 2
    assert arm_fail_safe(admin) == BUSY_WITH_OTHER_ADMIN
    refusal(peer.pase, node.identity.passcode)

    guest = peer.pase(PASSCODE)
    add_fabric(guest, Authority())
    refusal(peer.pase, PASSCODE)
    assert arm_fail_safe(admin) == BUSY_WITH_OTHER_ADMIN
    assert complete(admin) == complete(guest) == INVALID_AUTHENTICATION

    admin.invoke(REVOKE, timed=True)
    assert [admin.read(path) for path in WINDOW] == [0, None, None]
    assert fabric_data(admin) == [1, 1, 1]
    with pytest.raises(Silence):
        guest.read(ON_OFF)

    open_window(admin)
    peer.run(181_000)
    refusal(peer.pase, PASSCODE)


@linux_only
@pytest.mark.parametrize("ending", ["timeout", "disarming", "power cut"])
def test_an_abandoned_commissioning_leaves_nothing(node, peer, authority, ending):
    passcode, abandoned = node.identity.passcode, Authority()
    node.host.commission()
    pase = peer.pase(passcode)
    assert arm_fail_safe(pase, 30, breadcrumb=7) == 0
    add_fabric(pase, abandoned)
    case = connect(peer, abandoned)
    assert (case.read(BREADCRUMB), fabric_data(case)) == (7, [1, 1, 1])
    assert statuses(node) == [CommissioningStatus.STARTED]

    if ending == "timeout":
        peer.run(30_000)
    elif ending == "disarming":
        assert arm_fail_safe(case, 0) == 0
    else:
        peer.run(3000)
        node.restart()
        assert node.fabrics_at_start == 0
        node.host.commission()

    # The host hears of the failure first, and then of the count that it has left.
    failed = [(FrameType.COMMISSION_STATUS, CommissioningStatus.FAILED)]
    counted = [] if ending == "power cut" else [(FrameType.FABRIC_COUNT_UPDATE, 0)]
    assert progress(node) == failed + counted
    for session in (pase, case):
        with pytest.raises(Silence):
            session.read(ON_OFF)
    assert refusal(connect, peer, abandoned) == NO_SHARED_ROOTS

    pase = peer.pase(passcode)
    assert (pase.read(BREADCRUMB), fabric_data(pase)) == (0, [0, 0, 0])
    assert add_noc(pase, abandoned, abandoned.node(NODE)) == (MISSING_CSR, None)
    add_fabric(pase, authority)
    assert complete(connect(peer, authority)) == 0


@linux_only
def test_the_fail_safe_cannot_be_extended_for_ever(node, peer, admin):
    assert complete(admin) == NO_FAIL_SAFE
    for _ in range(2):
        assert arm_fail_safe(admin, 500) == 0
        peer.run(445_000)
    assert statuses(node) == []
    peer.run(10_000)
    assert statuses(node) == [CommissioningStatus.FAILED]


@linux_only
def test_a_fabric_is_added_only_with_sound_credentials(admin, authority):
    other = Authority(2)
    assert refusal(request_key, admin) == Status.FAILSAFE_REQUIRED
    assert refusal(add_root, admin, other) == Status.FAILSAFE_REQUIRED

    arm_fail_safe(admin)
    point = request_key(admin)
    holder = other.node(NODE, point=point)
    assert add_noc(admin, other, holder)[0] == INVALID_NOC
    forged = other.root.certificate[:-2] + bytes([other.root.certificate[-2] ^ 1, 0x18])
    for root in (forged, holder.certificate, b""):
        assert refusal(admin.invoke, ADD_ROOT, {0: root}) == Status.INVALID_COMMAND

    add_root(admin, other)
    assert refusal(add_root, admin, Authority()) == Status.CONSTRAINT_ERROR
    assert add_noc(admin, other, Authority(2).node(NODE, point=point))[0] == INVALID_NOC
    assert add_noc(admin, other, other.node(NODE))[0] == WRONG_KEY
    assert add_noc(admin, other, holder, administrator=0)[0] == INVALID_SUBJECT

    arm_fail_safe(admin, 0)
    arm_fail_safe(admin)
    add_root(admin, authority)
    assert add_noc(admin, authority, authority.node(5, point=request_key(admin)))[0] == CONFLICT
    arm_fail_safe(admin, 0)
    assert fabric_data(admin) == [1, 1, 1]


def test_five_fabrics_live_side_by_side(node, peer, authority, admin):
    # Names of every kind of string, and a time past 2049, take the other forms of X.509.
    name = [(COMMON_NAME, "Wurzel ä" * 3), (COUNTRY, "DE"), (DOMAIN_COMPONENT, "example")]
    options = {"intermediate": True, "root_name": name, "path_length": 200, "expiry": 0xF0000000}
    authorities = [authority] + [Authority(2**64 - n, **options) for n in range(1, 5)]
    for other in authorities[1:]:
        open_window(admin)
        commission(peer, other, PASSCODE)

    open_window(admin)
    sixth, pase = Authority(), peer.pase(PASSCODE)
    holder = sixth.node(NODE, point=request_key(pase))
    add_root(pase, sixth)
    assert add_noc(pase, sixth, holder)[0] == TABLE_FULL
    assert pase.read(ROOTS) == [a.root.certificate for a in [*authorities, sixth]]
    arm_fail_safe(pase, 0)

    assert admin.invoke(SET_LABEL, {0: "home"})[0] == 0
    node.restart()
    assert node.fabrics_at_start == 5
    clients = [connect(peer, a) for a in authorities]
    assert [client.read(OWN_FABRIC) for client in clients] == [1, 2, 3, 4, 5]
    assert clients[1].invoke(SET_LABEL, {0: "home"})[0] == 10
    assert clients[0].read(FABRICS) == [
        {1: authority.root.point, 2: VENDOR, 3: authority.fabric_id, 4: NODE, 5: "home", 0xFE: 1}
    ]

    # Of another fabric's certificates and access rules only the existence shows.
    for path in (NOCS, ACL):
        own, *others = clients[0].read(path, fabric_filtered=False)
        assert len(own) > 1 and others == [{0xFE: index} for index in (2, 3, 4, 5)]

    # The answer still arrives when a fabric removes itself.
    assert clients[2].invoke(REMOVE_FABRIC, {0: 3}) == {0: 0, 1: 3}
    assert clients[0].invoke(REMOVE_FABRIC, {0: 2}) == {0: 0, 1: 2}
    assert clients[0].invoke(REMOVE_FABRIC, {0: 2}) == {0: 11}
    assert [node.host.next(FrameType.FABRIC_COUNT_UPDATE) for _ in range(2)] == [4, 3]
    assert fabric_data(clients[4]) == [3, 3, 3]
    with pytest.raises(Silence):
        clients[1].read(ON_OFF)
    assert refusal(connect, peer, authorities[2]) == NO_SHARED_ROOTS

    open_window(clients[0])
    assert commission(peer, sixth, PASSCODE).read(OWN_FABRIC) == 6
    memory.check_matter_room(node.device)


@linux_only
def test_a_new_certificate_lasts_only_if_it_is_completed(node, peer, authority, admin):
    def rename(client):
        arm_fail_safe(client)
        point = request_key(client, for_update=True)
        stray = Authority(2).node(7, point=point)
        assert client.invoke(UPDATE_NOC, {0: stray.certificate})[0] == INVALID_NOC
        assert client.invoke(UPDATE_NOC, {0: authority.node(7, point=point).certificate})[0] == 0
        assert refusal(connect, peer, authority) == NO_SHARED_ROOTS
        return peer.case(authority, 7, authority.node(ADMINISTRATOR))

    renamed = rename(admin)
    with pytest.raises(Silence):
        admin.read(ON_OFF)
    assert arm_fail_safe(renamed, 0) == 0

    # The label is stored at once, and must not take the provisional certificate along.
    rename(connect(peer, authority)).invoke(SET_LABEL, {0: "kept"})
    node.restart()

    assert complete(rename(connect(peer, authority))) == 0
    node.restart()
    (fabric,) = peer.case(authority, 7, authority.node(ADMINISTRATOR)).read(FABRICS)
    assert (fabric[4], fabric[5]) == (7, "kept")


@linux_only
@pytest.mark.parametrize("with_fabric", [True, False])
def test_all_that_is_completed_is_saved_at_once(node, peer, admin, authority, with_fabric):
    arm_fail_safe(admin)
    if with_fabric:
        add_fabric(admin, authority := Authority(2))
    client = connect(peer, authority)
    client.write(LABEL, "a new key in the store")
    assert complete(client) == 0

    node.restart()
    assert connect(peer, authority).read(LABEL) == "a new key in the store"


@linux_only
def test_a_factory_reset_throws_out_a_commissioner_at_work(node, peer, admin):
    open_window(admin)
    pase = peer.pase(PASSCODE)
    node.host.reset()
    peer.run(1000)
    for client in (pase, admin):
        with pytest.raises(Silence):
            client.read(ON_OFF)
    refusal(peer.pase, PASSCODE)

    node.host.commission()
    commission(peer, Authority(), node.identity.passcode)
    node.restart()
    assert node.fabrics_at_start == 1


@linux_only
@pytest.mark.parametrize("change", ["adding", "removing"])
def test_a_power_cut_leaves_a_fabric_whole_or_gone(node, peer, authority, admin, change, tmp_path):
    device, other = node.device, Authority(2)
    if change == "removing":
        add_second_fabric(peer, admin, other)
    saved = shutil.copytree(device.state_dir, tmp_path / "saved")

    def attempt():
        client = connect(peer, authority)
        if change == "removing":
            client.invoke(REMOVE_FABRIC, {0: 2})
        else:
            add_second_fabric(peer, client, other)

    outcomes = set()
    for budget in range(1, 20_000, 150):
        device.power_off()
        shutil.copytree(saved, device.state_dir, dirs_exist_ok=True)
        node.restart()
        device.command(f"cut {budget}")
        try:
            attempt()
            answered = True
        except Halted:
            answered = False

        node.restart()
        count = node.fabrics_at_start
        assert fabric_data(connect(peer, authority)) == [count] * 3
        if count == 2:
            assert connect(peer, other).read(ON_OFF) is False
        outcomes.add(count)
        if answered:
            break
    assert answered and count == (2 if change == "adding" else 1)
    assert outcomes == {1, 2}
