#!/usr/bin/python3
"""stage.py PROGRAM FOLDER: records the way to the states from which the fuzz targets start.

A seeded board repeats itself exactly, so the targets need no host and no commissioner of their own.
They play the recording, and take the secrets that it agreed on from here. FOLDER gets:

    flash/     the state folder of a device that is provisioned, commissioned and bonded
    commands   the line protocol of its next run, with a `mark NAME` at each starting point
    values     what a script can write as $name, a `name HEX` to a line
"""

import pathlib
import re
import shutil
import struct
import sys
import typing
from unittest import mock

from cryptography.hazmat.primitives.ciphers.aead import AESCCM

from key_store import CERTIFICATE, PRIVATE, WRAP, KeyStore
from matter_node import Node
from matter_peer import Authority, Client, Peer, commissioner, crypto, tlv
from matter_peer.authority import Holder
from matter_peer.interaction import READ, STATUS_RESPONSE
from matter_peer.messages import Session, group_packet
from tools.host import Device
from tools.host.air import Air
from tools.host.channels.ble import Ble
from tools.host.channels.matter import Matter
from tools.host.channels.shell import Shell
from tools.host.channels.tls_crypto import TlsCrypto
from tools.host.phone import Phone

ACL, NODE_LABEL, GROUP_KEY_MAP = (0, 0x1F, 0), (0, 0x28, 5), (0, 0x3F, 0)
KEY_SET_WRITE, ADD_GROUP, LIGHT_ON = (0, 0x3F, 0), (1, 4, 0), (1, 6, 1)
ATTESTATION_REQUEST, CERTIFICATE_REQUEST = (0, 0x3E, 0), (0, 0x3E, 2)
REVOKE_COMMISSIONING = (0, 0x3C, 2)
OPERATE, ADMINISTER, CASE, GROUP_MODE = 3, 5, 2, 3
GUEST, GROUP, KEY_SET, EPOCH_KEY = 0x6E57, 0x0101, 1, bytes(range(16))
TLS_SLOT, SIGMA1_OFFSET = 0x10, 22


class Recorder(Device):
    """A device that keeps the commands since its last power-on."""

    def power_on(self) -> None:
        self.commands: list[str] = []
        super().power_on()

    def command(self, line: str) -> str:
        self.commands.append(line)
        return super().command(line)

    def mark(self, name: str) -> None:
        self.run(300)
        self.commands.append(f"mark {name}")


class Stage:
    def __init__(self, folder: pathlib.Path, device: Recorder) -> None:
        self.folder, self.device = folder, device
        self.authority = Authority(intermediate=True)
        self.values: dict[str, bytes] = {}

    def fill_flash(self) -> None:
        self.device.boot()
        node = Node(self.device)
        self.identity = node.identity
        shell = Shell(self.device)
        shell.spawn()
        keys = KeyStore(shell)
        keys.write(PRIVATE, TLS_SLOT, bytes(range(1, 33)), WRAP)
        keys.write(CERTIFICATE, TLS_SLOT, self.identity.root)
        self.values["key_count"] = bytes([len(keys.list())])

        node.host.commission()
        peer = Peer(Air(self.device))
        admin = commissioner.commission(peer, self.authority, self.identity.passcode)
        entries = [(ADMINISTER, CASE, commissioner.ADMINISTRATOR), (OPERATE, CASE, GUEST)]
        entries.append((OPERATE, GROUP_MODE, GROUP))
        admin.write(ACL, [{1: right, 2: mode, 3: [who], 4: None} for right, mode, who in entries])
        key_set = {0: KEY_SET, 1: 0, 2: EPOCH_KEY, 3: 1} | dict.fromkeys(range(4, 8))
        admin.invoke(KEY_SET_WRITE, {0: key_set})
        admin.write(GROUP_KEY_MAP, [{1: GROUP, 2: KEY_SET}])
        admin.invoke(ADD_GROUP, {0: GROUP, 1: "lamps"})
        admin.write(NODE_LABEL, "desk")
        admin.invoke(LIGHT_ON)
        Ble(self.device).start()
        phone = Phone(self.device)
        assert phone.connect() and phone.pair()
        peer.run(3000)

        self.device.power_cycle()
        shutil.copytree(self.device.state_dir, self.folder / "flash")

    def synchronise(self) -> None:
        self.device.commands.append("mark powered")
        self.device.boot()
        Air(self.device).add_access_point("open")
        self.device.mark("synchronised")

    def go_online(self) -> None:
        """Starts every service, and has each use what it keeps in flash."""
        host = Matter(self.device)
        host.start(self.identity.declaration)
        Air(self.device).join()
        self.peer = Peer(Air(self.device))
        self.admin = self._connect("admin", commissioner.ADMINISTRATOR)
        self._read_everything()
        self.admin.invoke(ATTESTATION_REQUEST, {0: bytes(32)})
        self.admin.invoke(CERTIFICATE_REQUEST, {0: 1})
        host.commission()
        TlsCrypto(self.device).sign(0, b"hello")
        TlsCrypto(self.device).certificate(0)
        Ble(self.device).start()
        phone = Phone(self.device)
        assert phone.connect() and phone.encrypt() and phone.disconnect()
        Shell(self.device).spawn()
        self.device.commands.append("mark used")

        self.admin.invoke(REVOKE_COMMISSIONING, timed=True)
        self._connect("guest", GUEST)
        self.peer.run(3000)
        self.device.mark("online")
        self.values["declaration"] = self.identity.declaration
        self._describe_group()
        self.values["instance"] = re.findall(r"Advertising (\w+-\w+)", self.device.log)[0].encode()

    def learn_update(self) -> None:
        """A certificate for the first key that the node makes online."""
        commissioner.arm_fail_safe(self.admin)
        point = commissioner.request_key(self.admin, for_update=True)
        commissioner.arm_fail_safe(self.admin, 0)
        holder = self.authority.node(commissioner.NODE + 1, point=point)
        self._keep_certificates(updated_noc=holder, updated_icac=self.authority.icac)

    def open_window(self) -> None:
        Matter(self.device).commission()
        self.peer.run(3000)
        self.device.mark("window")

    def learn_handshake(self) -> None:
        """What a CASE handshake needs, if it is the first thing to happen in the window."""
        derived: dict[bytes, bytes] = {}
        derive = crypto.kdf

        def spy(secret: bytes, salt: bytes, info: bytes, *size: int) -> bytes:
            derived[info] = derive(secret, salt, info, *size)
            return derived[info]

        with mock.patch.object(crypto, "kdf", spy), mock.patch.object(
            self.peer, "send", wraps=self.peer.send
        ) as send:
            commissioner.connect(self.peer, self.authority)
        sigma1, sigma3 = (call.args[0] for call in send.call_args_list[:2])
        sealed = tlv.decode(sigma3[SIGMA1_OFFSET + 4 :])[1]
        self.values["sigma1"] = sigma1[SIGMA1_OFFSET:]
        self.values["sigma3_key"] = derived[b"Sigma3"]
        self.values["sigma3"] = AESCCM(derived[b"Sigma3"]).decrypt(b"NCASE_Sigma3N", sealed, None)

    def begin_commissioning(self) -> None:
        client = self.peer.pase(self.identity.passcode)
        self._describe_session("commissioner", client.session)
        second = Authority(0xFAB2, intermediate=True, root_name=[(1, "root"), (0x84, "NL")])
        holder = second.node(commissioner.NODE, [0x10001], point=commissioner.request_key(client))
        self._keep_certificates(root=second.root, icac=second.icac, noc=holder)
        self.values["point"] = holder.point
        self.device.mark("commissioning")

    def save(self) -> None:
        values = (f"{name} {data.hex()}" for name, data in self.values.items())
        (self.folder / "values").write_text("\n".join(values))
        (self.folder / "commands").write_text("\n".join(self.device.commands))

    def _connect(self, name: str, node_id: int) -> Client:
        client = commissioner.connect(self.peer, self.authority, node_id)
        self._describe_session(name, client.session)
        return client

    def _read_everything(self) -> None:
        exchange = self.admin.exchange()
        report = exchange.request(READ, tlv.encode({0: [tlv.Fields()], 3: False}))
        while tlv.decode(report.payload).get(3):
            report = exchange.request(STATUS_RESPONSE, tlv.encode({0: 0}))
        exchange.finish()

    def _describe_session(self, name: str, session: Session) -> None:
        numbers = struct.pack("<HQQ", session.remote_id, session.node, session.remote_node)
        self.values[name] = numbers + session.keys
        self.values[f"{name}_session"] = numbers[:2]

    def _describe_group(self) -> None:
        """The address, the key, and the packet header without its counter."""
        key = self.authority.group_key(EPOCH_KEY)
        header = group_packet(key, GROUP, GUEST, 0, 0, b"")[:18]
        address = struct.pack(">5sQxH", b"\xff\x35\0\x40\xfd", self.authority.fabric_id, GROUP)
        self.values["group"] = address + key + header[:4] + header[8:]
        self.values["group_session"] = header[1:3]

    def _keep_certificates(self, **holders: Holder | None) -> None:
        """Each with its length in two bytes, as in a long string of TLV."""
        for name, holder in holders.items():
            assert holder, f"there is no {name}"
            self.values[name] = struct.pack("<H", len(holder.certificate)) + holder.certificate


def main(program: pathlib.Path, folder: pathlib.Path) -> None:
    shutil.rmtree(folder, ignore_errors=True)
    with Recorder(program, folder / "state", seed=1) as device:
        stage = Stage(folder, device)
        stage.fill_flash()
        stage.synchronise()
        stage.go_online()
        stage.learn_update()
        stage.open_window()
        stage.learn_handshake()
        stage.begin_commissioning()
        stage.save()


if __name__ == "__main__":
    main(*map(pathlib.Path, sys.argv[1:]))
