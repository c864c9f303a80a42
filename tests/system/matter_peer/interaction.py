"""Reads, writes and commands. A path is the endpoint, the cluster and the item's number."""

from . import tlv
from .messages import INTERACTION_MODEL
from .model import Status

STATUS_RESPONSE, READ, WRITE, INVOKE, TIMED = 0x01, 0x02, 0x06, 0x08, 0x0A

_REVISION = {0xFF: 12}


class StatusError(Exception):
    """The node answered with this status, and perhaps with one of the cluster's own."""

    def __init__(self, status, cluster_status=None):
        super().__init__(hex(status), cluster_status)
        self.status = status
        self.cluster_status = cluster_status


def _check(status):
    if status[0] != 0:
        raise StatusError(status[0], status.get(1))


def status_of(action, *arguments, **options):
    """How the node answers a client's read, write or invoke."""
    try:
        action(*arguments, **options)
    except StatusError as error:
        return error.status
    return Status.SUCCESS


def invoke_request(path, fields=None, timed=False):
    """An endpoint of None is left out, as it is in a command to a group."""
    named = tlv.Fields(pair for pair in enumerate(path) if pair[1] is not None)
    return tlv.encode({0: False, 1: timed, 2: [{0: named, 1: fields or {}}]} | _REVISION)


def write_request(path, value):
    """An endpoint of None is left out here too."""
    named = tlv.Fields(pair for pair in enumerate(path, 2) if pair[1] is not None)
    return tlv.encode({0: False, 1: False, 2: [{1: named, 2: value}]} | _REVISION)


class Client:
    """The interactions of one secure session."""

    def __init__(self, session):
        self.session = session

    def exchange(self):
        return self.session.exchange(INTERACTION_MODEL)

    def read(self, path, fabric_filtered=True):
        exchange = self.exchange()
        request = {0: [tlv.Fields(enumerate(path, 2))], 3: fabric_filtered}
        chunks = [self._ask(exchange, READ, tlv.encode(request | _REVISION))]
        while chunks[-1].get(3):
            chunks.append(self._ask(exchange, STATUS_RESPONSE, tlv.encode({0: 0} | _REVISION)))
        exchange.finish()

        first, *items = (report for chunk in chunks for report in chunk.get(1, []))
        if 0 in first:
            _check(first[0][1])
        return first[1][2] + [item[1][2] for item in items] if items else first[1][2]

    def write(self, path, value):
        exchange = self.exchange()
        response = self._ask(exchange, WRITE, write_request(path, value))
        exchange.finish()
        _check(response[0][0][1])

    def invoke(self, path, fields=None, timed=False):
        """Returns the fields of the response, or None for a plain success."""
        exchange = self.exchange()
        if timed:
            self._ask(exchange, TIMED, tlv.encode({0: 5000} | _REVISION))
        (response,) = self._ask(exchange, INVOKE, invoke_request(path, fields, timed))[1]
        exchange.finish()
        return response[0][1] if 0 in response else _check(response[1][1])

    @staticmethod
    def _ask(exchange, opcode, payload):
        answer = exchange.request(opcode, payload)
        fields = tlv.decode(answer.payload)
        if answer.opcode == STATUS_RESPONSE and fields[0] != 0:
            exchange.finish()
            raise StatusError(fields[0])
        return fields
