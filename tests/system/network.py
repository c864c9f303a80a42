"""A network namespace in which the Linux kernel is the device's only neighbour."""

import contextlib
import ctypes
import os
import pathlib
import subprocess
import tempfile
import typing

from tools.host import Device
from tools.host.tap import Tap

_CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)


def _check(result: int) -> None:
    if result != 0:
        raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))


def _open_current_namespace() -> typing.BinaryIO:
    return open("/proc/thread-self/ns/net", "rb")


class Network:
    """The namespace has no name, and goes when the last of its users does.

    While it exists the device's time follows the wall clock, and frames cross only while that time
    passes. So wait for a peer with `device.wait_for`, never by blocking.
    """

    INTERFACE = "air0"
    ADDRESS = "fe80::1"

    def __init__(self, device: Device) -> None:
        self.device = device
        self._cleanup = contextlib.ExitStack()

    def __enter__(self) -> "Network":
        with contextlib.ExitStack() as cleanup:
            self._outside = cleanup.enter_context(_open_current_namespace())
            _check(_libc.unshare(_CLONE_NEWNET))
            self._inside = cleanup.enter_context(_open_current_namespace())
            self._switch_to(self._outside)

            with self.entered():
                self.tap = cleanup.enter_context(Tap(self.INTERFACE))
                # The kernel would otherwise take router advertisements that a test sends.
                pathlib.Path(f"/proc/sys/net/ipv6/conf/{self.INTERFACE}/accept_ra").write_text("0")
            self.ip("link set lo up")
            self.ip(f"link set {self.INTERFACE} addrgenmode none")
            self.ip(f"link set {self.INTERFACE} up")
            self.add_address(self.ADDRESS)

            self.tap.attach(self.device)
            cleanup.callback(setattr, self.device, "pacer", None)
            self._cleanup = cleanup.pop_all()
        return self

    def __exit__(self, *_: object) -> None:
        self._cleanup.close()

    @contextlib.contextmanager
    def entered(self) -> typing.Iterator[None]:
        """Sockets and processes made inside this block belong to the namespace for good."""
        self._switch_to(self._inside)
        try:
            yield
        finally:
            self._switch_to(self._outside)

    @contextlib.contextmanager
    def unpaced(self) -> typing.Iterator[None]:
        """Inside this block time passes as fast as it can, and the frames of both sides wait."""
        pacer, self.device.pacer = self.device.pacer, None
        try:
            yield
        finally:
            self.device.pacer = pacer

    def ip(self, arguments: str) -> None:
        with self.entered():
            subprocess.run(["ip", *arguments.split()], check=True)

    def add_address(self, address: str) -> None:
        """Gives the kernel an address, usable at once, and a route to its /64."""
        self.ip(f"address add {address}/64 dev {self.INTERFACE} nodad")

    def start(
        self, command: typing.Sequence[str | os.PathLike[str]], **options: typing.Any
    ) -> "subprocess.Popen[typing.Any]":
        """Starts a process, with the options of Popen. It is killed when the network ends."""
        with self.entered():
            process = self._cleanup.enter_context(subprocess.Popen(command, **options))
        self._cleanup.callback(process.kill)
        return process

    def run(
        self, command: typing.Sequence[str | os.PathLike[str]], timeout_ms: int = 30000
    ) -> "subprocess.CompletedProcess[str]":
        """Runs a process to its end beside the device. Returns its status and its output."""
        with tempfile.TemporaryFile("w+") as output:
            process = self.start(command, stdout=output, stderr=subprocess.STDOUT)
            self.device.wait_for(lambda: process.poll() is not None, timeout_ms, str(command[0]))
            output.seek(0)
            return subprocess.CompletedProcess(command, process.returncode, output.read())

    @staticmethod
    def _switch_to(namespace: typing.BinaryIO) -> None:
        _check(_libc.setns(namespace.fileno(), _CLONE_NEWNET))
