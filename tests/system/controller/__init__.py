"""A real Matter controller, matter.js, in the device's network namespace.

A path is an endpoint, a cluster and an attribute, command or event. Clusters and their items go by
matter.js's names, as in `(1, "OnOff", "startUpOnOff")`, or by number; None is a wildcard. Values
are as matter.js decodes them: structures are dictionaries, with camel-case keys.
"""

import collections
import dataclasses
import json
import os
import pathlib
import subprocess
import typing

from matter_peer.model import Status
from network import Network
from tools.host.identity import Identity

_HERE = pathlib.Path(__file__).parent
_TIMEOUT_MS = 120_000

EVERYTHING = (None, None, None)

_T = typing.TypeVar("_T")


class ControllerError(Exception):
    """The controller gave up, or the node refused with `status` and perhaps `cluster_status`."""

    def __init__(
        self, message: str, status: int | None = None, cluster_status: int | None = None
    ) -> None:
        super().__init__(message)
        self.status = status
        self.cluster_status = cluster_status


@dataclasses.dataclass
class Report:
    """The value of an attribute, an event, or the status that came in their place."""

    kind: str
    path: tuple[typing.Any, ...]
    value: typing.Any = None
    status: int = Status.SUCCESS
    number: int | None = None

    def __post_init__(self) -> None:
        self.path = tuple(self.path)


def _to_json(value: typing.Any) -> typing.Any:
    if isinstance(value, (bytes, bytearray)):
        return {"$bytes": value.hex()}
    if isinstance(value, int) and value >= 1 << 53:
        return {"$int": str(value)}
    if isinstance(value, dict):
        return {key: _to_json(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [_to_json(item) for item in value]
    return value


def _from_json(value: dict[str, typing.Any]) -> typing.Any:
    if "$bytes" in value:
        return bytes.fromhex(value["$bytes"])
    return int(value["$int"]) if "$int" in value else value


def _check(
    path: tuple[typing.Any, ...],
    status: int | None = None,
    cluster_status: int | None = None,
    data: typing.Any = None,
) -> typing.Any:
    if status:
        raise ControllerError(f"{path} gave status {status:#x}", status, cluster_status)
    return data


class Controller:
    """Each has a fabric of its own. The device runs while a method waits for its answer.

    Attributes:
        node_id: The controller's own, once it has commissioned the node.
        fabric_index: The number by which the node knows this fabric.
        log_path: The controller's log.
    """

    def __init__(self, network: Network, folder: pathlib.Path) -> None:
        folder.mkdir()
        self.log_path = folder / "log"
        self._device = network.device
        self._unread = b""
        self._answers: collections.deque[dict[str, typing.Any]] = collections.deque()
        self._subscriptions: list[collections.deque[list[Report]]] = []
        with self.log_path.open("w") as log:
            self._process = network.start(
                ["node", _HERE / "main.js", folder],
                stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                stderr=log,
            )
        assert self._process.stdin and self._process.stdout
        self._requests, self._replies = self._process.stdin, self._process.stdout
        os.set_blocking(self._replies.fileno(), False)

    def discover(self, seconds: int = 2, **identifiers: typing.Any) -> typing.Any:
        """What the commissionable nodes say of themselves, by `longDiscriminator` for example."""
        return self._ask("discover", seconds=seconds, **identifiers)

    def commission(self, code: str, identity: Identity) -> None:
        """Finds the node by a manual or QR code, and trusts only the makers of `identity`."""
        signer = identity.declaration_signer
        result = self._ask("commission", code=code, root=identity.root, signer=signer)
        self.node_id = result["node_id"]
        self.fabric_index = result["fabric_index"]

    def open_window(self, seconds: int = 180) -> typing.Any:
        """Lets another controller in, and returns the code for it."""
        return self._ask("open_window", seconds=seconds)

    def forget_sessions(self) -> None:
        """Spares the wait for a session to time out after the node has restarted."""
        self._ask("forget_sessions")

    def query(
        self,
        attributes: typing.Iterable[tuple[typing.Any, ...]] = (),
        events: typing.Iterable[tuple[typing.Any, ...]] = (),
        **options: typing.Any,
    ) -> list[Report]:
        """Reads paths, and returns a Report for each answer. The option: `fabric_filtered`."""
        reports = self._ask("read", attributes=attributes, events=events, **options)
        return [Report(**report) for report in reports]

    def read(self, *path: typing.Any, **options: typing.Any) -> typing.Any:
        """The value of one attribute."""
        (report,) = self.query([path], **options)
        return _check(path, report.status, data=report.value)

    def write(
        self, endpoint: int | None, cluster: int | str, attribute: int | str, value: typing.Any
    ) -> None:
        path = (endpoint, cluster, attribute)
        _check(path, self._ask("write", path=path, value=value).get("status"))

    def invoke(
        self,
        endpoint: int | None,
        cluster: int | str,
        command: int | str,
        fields: typing.Any = None,
        **options: typing.Any,
    ) -> typing.Any:
        """Returns the fields of the response, if there is one. The options: `timed`, `group`."""
        path = (endpoint, cluster, command)
        if fields is not None:
            options["fields"] = fields
        return _check(path, **self._ask("invoke", path=path, **options))

    def subscribe(
        self,
        attributes: typing.Iterable[tuple[typing.Any, ...]] = (),
        events: typing.Iterable[tuple[typing.Any, ...]] = (),
    ) -> collections.deque[list[Report]]:
        """Returns a queue for `next_update`, which holds the first report already."""
        self._subscriptions.append(collections.deque())
        number = len(self._subscriptions) - 1
        self._ask("subscribe", id=number, attributes=attributes, events=events)
        return self._subscriptions[number]

    def next_update(
        self, subscription: collections.deque[list[Report]], timeout_ms: int = 10_000
    ) -> list[Report]:
        """The Reports of the next message of a subscription."""
        return self._next(subscription, timeout_ms, "a report")

    def learn_group_key(self, group: int, key_set: dict[str, typing.Any]) -> None:
        """Lets the controller send to `group`. The key set is as KeySetWrite takes it."""
        self._ask("learn_group_key", group=group, key_set=key_set)

    def _ask(self, operation: str, **arguments: typing.Any) -> typing.Any:
        request = json.dumps(_to_json({"operation": operation, **arguments}))
        self._requests.write(request.encode() + b"\n")
        self._requests.flush()
        answer = self._next(self._answers, _TIMEOUT_MS, operation)
        if "error" in answer:
            message = answer.pop("error")
            raise ControllerError(f"{message} (see {self.log_path})", **answer)
        return answer["result"]

    def _next(self, queue: collections.deque[_T], timeout_ms: int, what: str) -> _T:
        """Takes the oldest in the queue, letting the device run until the controller fills it."""

        def arrived() -> collections.deque[_T]:
            self._poll()
            return queue

        return self._device.wait_for(arrived, timeout_ms, what).popleft()

    def _poll(self) -> None:
        self._unread += self._replies.read() or b""
        *lines, self._unread = self._unread.split(b"\n")
        for line in lines:
            message = json.loads(line, object_hook=_from_json)
            if "subscription" in message:
                reports = [Report(**report) for report in message["reports"]]
                self._subscriptions[message["subscription"]].append(reports)
            else:
                self._answers.append(message)
        if self._process.poll() is not None:
            raise ControllerError(f"the controller has ended:\n{self.log_path.read_text()[-2000:]}")
