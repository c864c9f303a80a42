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

from matter_peer.model import Status

_HERE = pathlib.Path(__file__).parent
_TIMEOUT_MS = 120_000

EVERYTHING = (None, None, None)


class ControllerError(Exception):
    """The controller gave up, or the node refused with `status` and perhaps `cluster_status`."""

    def __init__(self, message, status=None, cluster_status=None):
        super().__init__(message)
        self.status = status
        self.cluster_status = cluster_status


@dataclasses.dataclass
class Report:
    """The value of an attribute, an event, or the status that came in their place."""

    kind: str
    path: tuple
    value: object = None
    status: int = Status.SUCCESS
    number: int = None

    def __post_init__(self):
        self.path = tuple(self.path)


def _to_json(value):
    if isinstance(value, (bytes, bytearray)):
        return {"$bytes": value.hex()}
    if isinstance(value, int) and value >= 1 << 53:
        return {"$int": str(value)}
    if isinstance(value, dict):
        return {key: _to_json(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [_to_json(item) for item in value]
    return value


def _from_json(value):
    if "$bytes" in value:
        return bytes.fromhex(value["$bytes"])
    return int(value["$int"]) if "$int" in value else value


def _check(path, status=None, cluster_status=None, data=None):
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

    def __init__(self, network, folder):
        folder.mkdir()
        self.log_path = folder / "log"
        self._device = network.device
        self._unread = b""
        self._answers = collections.deque()
        self._subscriptions = []
        with self.log_path.open("w") as log:
            self._process = network.start(
                ["node", _HERE / "main.js", folder],
                stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                stderr=log,
            )
        os.set_blocking(self._process.stdout.fileno(), False)

    def discover(self, seconds=2, **identifiers):
        """What the commissionable nodes say of themselves, by `longDiscriminator` for example."""
        return self._ask("discover", seconds=seconds, **identifiers)

    def commission(self, code, identity):
        """Finds the node by a manual or QR code, and trusts only the makers of `identity`."""
        signer = identity.declaration_signer
        result = self._ask("commission", code=code, root=identity.root, signer=signer)
        self.node_id = result["node_id"]
        self.fabric_index = result["fabric_index"]

    def open_window(self, seconds=180):
        """Lets another controller in, and returns the code for it."""
        return self._ask("open_window", seconds=seconds)

    def forget_sessions(self):
        """Spares the wait for a session to time out after the node has restarted."""
        self._ask("forget_sessions")

    def query(self, attributes=(), events=(), **options):
        """Reads paths, and returns a Report for each answer. The option: `fabric_filtered`."""
        reports = self._ask("read", attributes=attributes, events=events, **options)
        return [Report(**report) for report in reports]

    def read(self, *path, **options):
        """The value of one attribute."""
        (report,) = self.query([path], **options)
        return _check(path, report.status, data=report.value)

    def write(self, endpoint, cluster, attribute, value):
        path = (endpoint, cluster, attribute)
        _check(path, self._ask("write", path=path, value=value).get("status"))

    def invoke(self, endpoint, cluster, command, fields=None, **options):
        """Returns the fields of the response, if there is one. The options: `timed`, `group`."""
        path = (endpoint, cluster, command)
        if fields is not None:
            options["fields"] = fields
        return _check(path, **self._ask("invoke", path=path, **options))

    def subscribe(self, attributes=(), events=()):
        """Returns a queue for `next_update`, which holds the first report already."""
        self._subscriptions.append(collections.deque())
        number = len(self._subscriptions) - 1
        self._ask("subscribe", id=number, attributes=attributes, events=events)
        return self._subscriptions[number]

    def next_update(self, subscription, timeout_ms=10_000):
        """The Reports of the next message of a subscription."""
        self._device.wait_for(lambda: self._poll() or subscription, timeout_ms, "a report")
        return subscription.popleft()

    def learn_group_key(self, group, key_set):
        """Lets the controller send to `group`. The key set is as KeySetWrite takes it."""
        self._ask("learn_group_key", group=group, key_set=key_set)

    def _ask(self, operation, **arguments):
        request = json.dumps(_to_json({"operation": operation, **arguments}))
        self._process.stdin.write(request.encode() + b"\n")
        self._process.stdin.flush()
        self._device.wait_for(lambda: self._poll() or self._answers, _TIMEOUT_MS, operation)
        answer = self._answers.popleft()
        if "error" in answer:
            message = answer.pop("error")
            raise ControllerError(f"{message} (see {self.log_path})", **answer)
        return answer["result"]

    def _poll(self):
        self._unread += self._process.stdout.read() or b""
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
