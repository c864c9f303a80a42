"""The steps of commissioning, one by one, so that a test can stop or stray anywhere."""

import os
import typing

from cryptography import x509
from cryptography.hazmat.primitives.asymmetric import ec

from . import crypto, tlv
from .authority import Authority, Holder
from .interaction import Client
from .peer import Peer

ARM_FAIL_SAFE, COMMISSIONING_COMPLETE = (0, 0x30, 0x00), (0, 0x30, 0x04)
CSR_REQUEST, ADD_NOC, UPDATE_NOC, ADD_ROOT = ((0, 0x3E, item) for item in (0x04, 0x06, 0x07, 0x0B))

NODE, ADMINISTRATOR, VENDOR = 0xD0D0, 0xAD01, 0xFFF2


def arm_fail_safe(client: Client, seconds: int = 60, breadcrumb: int = 0) -> int:
    """Returns the cluster's error code."""
    return int(client.invoke(ARM_FAIL_SAFE, {0: seconds, 1: breadcrumb})[0])


def complete(client: Client) -> int:
    """Returns the cluster's error code."""
    return int(client.invoke(COMMISSIONING_COMPLETE)[0])


def request_key(client: Client, for_update: bool = False) -> bytes:
    """Has the node make a key pair, and returns the public key."""
    response = client.invoke(CSR_REQUEST, {0: os.urandom(32), 1: for_update})
    request = x509.load_der_x509_csr(tlv.decode(response[0])[1])
    assert request.is_signature_valid
    key = request.public_key()
    assert isinstance(key, ec.EllipticCurvePublicKey)
    return crypto.point_of(key)


def add_root(client: Client, authority: Authority) -> None:
    client.invoke(ADD_ROOT, {0: authority.root.certificate})


def add_noc(
    client: Client, authority: Authority, holder: Holder, administrator: int = ADMINISTRATOR
) -> tuple[int, int | None]:
    """Returns the status and, on success, the fabric's index."""
    fields = authority.chain(holder, 0) | {2: authority.identity_key, 3: administrator, 4: VENDOR}
    response = client.invoke(ADD_NOC, fields)
    return response[0], response.get(1)


def add_fabric(client: Client, authority: Authority) -> int | None:
    """All that comes between arming the fail-safe and CASE. Returns the fabric's index."""
    holder = authority.node(NODE, point=request_key(client))
    add_root(client, authority)
    status, index = add_noc(client, authority, holder)
    assert status == 0
    return index


def connect(
    peer: Peer, authority: Authority, as_node: int = ADMINISTRATOR, cats: typing.Iterable[int] = ()
) -> Client:
    return peer.case(authority, NODE, authority.node(as_node, cats))


def commission(peer: Peer, authority: Authority, passcode: int) -> Client:
    """From an open window to the end. Returns the administrator's CASE session."""
    return _finish(peer, peer.pase(passcode), authority)


def add_second_fabric(peer: Peer, admin: Client, authority: Authority) -> Client:
    """The same through the session of an administrator, without a window."""
    assert arm_fail_safe(admin) == 0
    return _finish(peer, admin, authority)


def _finish(peer: Peer, first_session: Client, authority: Authority) -> Client:
    add_fabric(first_session, authority)
    client = connect(peer, authority)
    assert complete(client) == 0
    return client
