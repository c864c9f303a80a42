"""The buttons, the mode switch and the encoder, from their pins to the host."""

import pytest

from tools.host import ChannelId
from tools.host.channels.input import Action, Button, ButtonEvent, Input, Position, SwitchEvent

PINS: dict[Button | Position, str] = {
    Button.OK: "gpio_sw_ok",
    Button.BACK: "gpio_sw_back",
    Button.START: "gpio_sw_start_pause",
    **{position: f"gpio_sw_{position.name.lower()}" for position in Position},
}


def press(button):
    return ButtonEvent(button, Action.PRESS)


def release(button):
    return ButtonEvent(button, Action.RELEASE)


def hold(device, control, ms, closed=True):
    """Closes or opens a contact, lets time pass, and returns the events that have come."""
    device.set_pin(PINS[control], low=closed)
    device.run(ms)
    return Input(device).events()


@pytest.fixture
def device(device):
    """A device that has finished starting, so that events come without delay."""
    device.run(500)
    return device


def test_bouncing_buttons_give_one_event_each_way(device):
    for button in Button:
        for closed, event in ((True, press(button)), (False, release(button))):
            for ms in (3, 2, 5, 4, 1, 1):
                assert hold(device, button, ms, closed) == []
                assert hold(device, button, ms, not closed) == []
            assert hold(device, button, 40, closed) == [event]


def test_contact_must_hold_for_twenty_milliseconds(device):
    assert hold(device, Button.OK, 17) + hold(device, Button.OK, 100, closed=False) == []
    assert hold(device, Button.OK, 19) == []
    device.run(8)
    assert Input(device).events() == [press(Button.OK)]


def test_button_waits_while_an_earlier_one_is_still_counting(device):
    assert hold(device, Button.BACK, 10) == []
    assert hold(device, Button.OK, 50) == [press(Button.OK), press(Button.BACK)]


def test_switch_reports_only_the_position_reached(device):
    for position in map(Position, (0, 1, 2, 3, 4, 3, 2, 1, 0)):
        assert hold(device, position, 50) == [SwitchEvent(position)]
        assert hold(device, position, 5, closed=False) == []


def test_encoder_counts_add_up_in_both_directions(device):
    for turns in ([1], [-1], [7], [-7], [300], [-300], [2, 3, 4], [-2, -3, -4], [5, -9]):
        for counts in turns:
            device.command(f"turn {counts}")
            device.run(8)
        device.run(500)
        deltas = [event.delta for event in Input(device).events()]
        assert sum(deltas) == sum(turns) and 0 not in deltas


def test_controls_held_at_start_are_reported_twice_and_then_what_has_changed(cold_device):
    for control in (Position.APPS, Button.BACK, Button.START):
        cold_device.set_pin(PINS[control], low=True)
    cold_device.run(200)
    hold(cold_device, Button.BACK, 100, closed=False)
    hold(cold_device, Button.OK, 100)
    cold_device.boot()
    cold_device.run(500)

    held = [press(Button.BACK), press(Button.START), SwitchEvent(Position.APPS)]
    assert Input(cold_device).events() == held * 2 + [press(Button.OK), release(Button.BACK)]
    assert hold(cold_device, Button.START, 50, closed=False) == [release(Button.START)]


def test_events_beyond_the_queue_are_dropped_with_a_warning(cold_device):
    cold_device.link.handshake()
    cold_device.run(500)
    for _ in range(40):
        cold_device.command("turn 1")
        cold_device.run(50)
    cold_device.link.announce(ChannelId.INPUT)
    cold_device.run(500)

    # One event was on its way, and 32 were queued behind it.
    assert len(Input(cold_device).events()) == 33
    assert "[W][InputSrv] Dropped 7 events" in cold_device.log
    assert hold(cold_device, Button.OK, 50) == [press(Button.OK)]
