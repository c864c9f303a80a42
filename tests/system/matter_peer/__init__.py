"""A small Matter commissioner that shares no code with the firmware, and that can misbehave.

It speaks straight on the simulated air, so it needs no network and runs in device time. Its
cryptography and its X.509 come from OpenSSL.
"""

from .authority import Authority
from .interaction import Client, StatusError
from .messages import Silence
from .peer import Peer, Refused

__all__ = ["Authority", "Client", "Peer", "Refused", "Silence", "StatusError"]
