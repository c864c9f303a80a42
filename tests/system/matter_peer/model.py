"""The paths that several tests use, each as (endpoint, cluster, item), and the status codes."""

import enum

# Attributes.
ACL = (0, 0x1F, 0)
LABEL, LOCATION, NO_LOCAL_CONFIG, UNIQUE_ID = ((0, 0x28, item) for item in (5, 6, 0x10, 0x12))
NETWORK_INTERFACES, REBOOT_COUNT, UP_TIME = ((0, 0x33, item) for item in range(3))
NOCS, FABRICS, ROOTS, OWN_FABRIC = ((0, 0x3E, item) for item in (0, 1, 4, 5))
KEY_MAP, GROUP_TABLE = (0, 0x3F, 0), (0, 0x3F, 1)
ON_OFF = (1, 6, 0)
SCENE_CONTROL, ON_TIME, OFF_WAIT_TIME, STARTUP = ((1, 6, 0x4000 + item) for item in range(4))

# Commands.
OPEN_WINDOW, REVOKE = (0, 0x3C, 0), (0, 0x3C, 2)
SET_LABEL, REMOVE_FABRIC = (0, 0x3E, 0x09), (0, 0x3E, 0x0A)
WRITE_KEYS, READ_KEYS, REMOVE_KEYS, LIST_KEYS = ((0, 0x3F, item) for item in (0, 1, 3, 4))
OFF, ON, TOGGLE = ((1, 6, item) for item in range(3))
OFF_WITH_EFFECT, RECALL, TIMED_ON = ((1, 6, 0x40 + item) for item in range(3))


class Status(enum.IntEnum):
    SUCCESS = 0x00
    FAILURE = 0x01
    UNSUPPORTED_ACCESS = 0x7E
    UNSUPPORTED_ENDPOINT = 0x7F
    INVALID_ACTION = 0x80
    UNSUPPORTED_COMMAND = 0x81
    INVALID_COMMAND = 0x85
    UNSUPPORTED_ATTRIBUTE = 0x86
    CONSTRAINT_ERROR = 0x87
    UNSUPPORTED_WRITE = 0x88
    RESOURCE_EXHAUSTED = 0x89
    NOT_FOUND = 0x8B
    DATA_VERSION_MISMATCH = 0x92
    TIMEOUT = 0x94
    UNSUPPORTED_CLUSTER = 0xC3
    NEEDS_TIMED_INTERACTION = 0xC6
    UNSUPPORTED_EVENT = 0xC7
    PATHS_EXHAUSTED = 0xC8
    TIMED_REQUEST_MISMATCH = 0xC9
    FAILSAFE_REQUIRED = 0xCA
