"""From reset to running services, as the log port shows it."""

import pathlib
import random
import re

import pytest

from tools.host.frame import ChannelId

MANIFEST = pathlib.Path(__file__).resolve().parents[2] / "applications" / "manifest.cmake"


def test_log_begins_with_the_services_in_the_manifests_order(cold_device):
    manifest = MANIFEST.read_text()
    threads = re.findall(r"^service\(\S+\s+(\S+)", manifest, re.MULTILINE)
    hooks = re.findall(r"^start_hook\(", manifest, re.MULTILINE)

    cold_device.run(200)

    assert re.findall(r"\[SvcStartup\] ([^\r\n]*)", cold_device.log) == [
        f"Starting {len(threads)} services",
        *(f"Starting service {thread}" for thread in threads),
        f"Running {len(hooks)} startup hooks",
    ]
    # The hardware layer's own lines come before the log has a port.
    assert "[SvcStartup]" in cold_device.log.splitlines()[0]


@pytest.mark.parametrize("board", ["m4"])
def test_interrupts_from_every_source_share_the_main_stack(device):
    chance = random.Random(1)
    pins = ["gpio_sw_ok", "gpio_sw_apps", "gpio_sw_qelo"]

    for _ in range(300):
        device.link.announce(ChannelId.INPUT)
        device.command(f"turn {chance.randint(-3, 3)}")
        device.set_pin(chance.choice(pins), low=chance.random() < 0.5)
        device.run(1)

    assert int(device.command("mainstack")) >= 64
