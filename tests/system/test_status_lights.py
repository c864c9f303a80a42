"""The status light as its PWM shows it: for the host, and for Start held at power-up."""

import itertools
import math
import struct

import pytest

from tools.host.channels.status_lights import Preset, StatusLights

PWM_PERIOD = 60_000
DARK = (0, 0, 0)
RED = (255, 0, 0)
ORANGE = (255, 165, 0)
START_PIN = "gpio_sw_start_pause"


def shown(device):
    """The colour whose duty counts the PWM has, or None while it is off."""
    duties = device.led()
    return duties and tuple(math.ceil(duty * 256 / PWM_PERIOD) for duty in duties)


def watch(device, period_ms, count):
    """The colour now and after each further period."""
    colors = []
    for _ in range(count):
        colors.append(shown(device))
        device.run(period_ms)
    return colors


def start(lights, preset, color=DARK):
    """Starts a preset, and stops in its first step."""
    lights.run_preset(preset, color)
    lights.device.run(5)


@pytest.fixture
def lights(device):
    device.run(500)
    return StatusLights(device)


def test_static_colour_until_replaced_or_off(device, lights):
    assert device.led() is None
    start(lights, Preset.STATIC_COLOR, (255, 0, 128))
    assert device.led() == (59_765, 0, 30_000)
    start(lights, Preset.STATIC_COLOR, (1, 2, 3))
    assert watch(device, 700, 4) == [(1, 2, 3)] * 4
    start(lights, Preset.OFF)
    assert watch(device, 700, 3) == [None] * 3


def test_blink_starts_lit_each_time(device, lights):
    for _ in range(2):
        start(lights, Preset.BLINK, ORANGE)
        assert watch(device, 100, 17) == ([ORANGE] * 5 + [DARK] * 5 + [ORANGE] * 5 + [DARK] * 2)


def test_fade_ramps_only_the_components_from_128_up(device, lights):
    start(lights, Preset.FADE, (255, 127, 128))
    levels = [*range(1, 129), *range(127, -1, -1), 1, 2]
    assert watch(device, 10, len(levels)) == [(level, 0, level) for level in levels]


def test_rainbow_goes_round_the_hues_in_256_steps(device, lights):
    start(lights, Preset.RAINBOW_GRADIENT, ORANGE)
    colors = watch(device, 16, 300)
    assert colors[256:] == colors[:44]
    assert all(max(color) == 16 and min(color) == 0 for color in colors)
    strongest = [color.index(16) for color in colors[:256]]
    assert [part for part, _ in itertools.groupby(strongest)] == [0, 1, 2, 0]


def test_brightness_applies_at_once_and_outlasts_the_preset(device, lights):
    lights.set_brightness(0.5)
    start(lights, Preset.BLINK, (255, 100, 1))
    assert shown(device) == (60, 24, 0)
    for brightness, color in ((0.0, DARK), (1.0, (255, 100, 1)), (0.25, (14, 6, 0))):
        lights.set_brightness(brightness)
        device.run(5)
        assert shown(device) == color

    start(lights, Preset.OFF)
    lights.set_brightness(1.0)
    device.run(5)
    assert shown(device) is None


def test_invalid_commands_change_nothing(device, lights):
    start(lights, Preset.STATIC_COLOR, RED)
    for size in (0, 11, 13, 1019):
        lights.send(bytes(size))
    lights.command(2, struct.pack("<f", 0.5))
    lights.run_preset(5)
    for brightness in (-0.1, 1.01, math.nan, math.inf):
        lights.set_brightness(brightness)
    device.run(1500)
    assert shown(device) == RED
    assert device.log.count("[W][StatusLights]") == 10


def test_commands_beyond_the_queue_are_dropped(device, lights):
    # A Wi-Fi report takes the wire after the handshake, and the lights' announcement is behind it.
    # The test answers the leaders itself, to time that.
    device.link.answering = False
    device.command("pulse")
    device.run(10)
    device.command("report 0x90 6")
    device.run(10)
    device.link.write(b"\x55\xaa")
    device.run(20)
    device.command("cts hold")
    device.run(100)
    for red in range(1, 13):
        lights.run_preset(Preset.STATIC_COLOR, (red, 0, 0))
    device.run(950)
    device.command("cts free")
    device.run(500)
    assert shown(device) == (8, 0, 0)
    assert device.log.count("Dropping a command") == 4


@pytest.fixture
def held(cold_device):
    """A device that was powered up with Start held, and has just begun to blink."""
    cold_device.set_pin(START_PIN, low=True)
    cold_device.wait_for(cold_device.led, what="the warning")
    cold_device.run(100)
    return cold_device


def test_start_held_warns_and_then_stays_red_until_the_host_comes(held):
    assert watch(held, 500, 8) == [ORANGE, DARK] * 3 + [RED] * 2
    held.set_pin(START_PIN, low=False)
    assert watch(held, 500, 3) == [RED] * 3
    held.boot()
    assert shown(held) is None


def test_start_released_in_time_ends_the_warning(held):
    held.run(900)
    held.set_pin(START_PIN, low=False)
    held.run(50)
    assert watch(held, 1000, 4) == [None] * 4


def test_host_that_comes_in_time_ends_the_warning(held):
    held.boot()
    assert watch(held, 1000, 4) == [None] * 4


def test_other_buttons_held_at_start_show_nothing(cold_device):
    cold_device.set_pin("gpio_sw_ok", low=True)
    assert watch(cold_device, 500, 8) == [None] * 8
