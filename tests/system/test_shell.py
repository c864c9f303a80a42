"""The shell over the link: its screen as a terminal shows it, its sessions and its commands."""

import re

import pyte
import pytest

from memory import free_heap
from tools.host import ChannelId
from tools.host.channels.shell import CTRL_C, Shell

UP, DOWN, RIGHT, LEFT, HOME, END = (f"\x1b[{letter}" for letter in "ABCDHF")
CTRL_LEFT, CTRL_RIGHT = "\x1b[1;5D", "\x1b[1;5C"
CTRL_D, CTRL_L, CTRL_W, BACKSPACE, ESC = "\x04", "\x0c", "\x17", "\x7f", "\x1b"
PROMPT = "917>: "


class Terminal:
    """A session, and the screen that a terminal emulator makes of it."""

    def __init__(self, device):
        self.device = device
        self.shell = Shell(device)
        self.screen = pyte.Screen(100, 60)
        self._stream = pyte.ByteStream(self.screen)
        self._stream.feed(self.shell.spawn())

    def press(self, keys):
        self.shell.type(keys)
        self.device.run(60)
        self._stream.feed(self.shell.read())

    @property
    def line(self):
        """The input line, with a bar where the cursor is."""
        row, x = self.screen.display[self.screen.cursor.y], self.screen.cursor.x
        assert row.startswith(PROMPT)
        return (row[len(PROMPT) : x] + "|" + row[x:]).rstrip()

    @property
    def below(self):
        """The words under the input line."""
        return " ".join(self.screen.display[self.screen.cursor.y + 1 :]).split()

    @property
    def highlighted(self):
        rows = self.screen.buffer.values()
        return "".join(c.data for row in rows for _, c in sorted(row.items()) if c.reverse).strip()


@pytest.fixture
def terminal(device):
    device.run(500)
    return Terminal(device)


def test_banner_and_help(terminal):
    terminal.press("help\r")
    screen = "\n".join(terminal.screen.display)
    assert "Welcome to QELO Pad 917 Command Line Interface!" in screen
    assert re.search(r"Firmware version: \S+ r567 \(\S+ built on \d{4}-\d\d-\d\d\)", screen)
    listing = screen.partition("Available commands:")[2].partition("Find out more")[0]
    assert {"device_info", "top", "log", "help", "?", "exit"} <= set(listing.split())
    assert terminal.line == "|"


def test_editing(terminal):
    for keys, line in [
        ("abd" + LEFT + "c", "abc|d"),
        ("abcd" + LEFT * 2 + BACKSPACE, "a|cd"),
        ("bc" + HOME + LEFT + "\bA" + END + RIGHT + "D", "AbcD|"),
        ("set x_1=42" + CTRL_LEFT * 3, "set |x_1=42"),
        ("set  x" + HOME + CTRL_RIGHT * 2, "set  |x"),
        ("one two three" + LEFT * 6 + CTRL_W, "one | three"),
        ("one two" + CTRL_W * 4, "|"),
        ("ab" + LEFT + CTRL_L, "a|b"),
        ("a" + ESC + "b\n\0" + "\x1b[1;3Dc", "ac|"),
        # The UTF-8 of these holds the bytes 129 to 134, those of the cursor keys, in an order in
        # which those keys would not undo each other: Right, Down, End, Up, Left, Home.
        ("abЂЄІЃЁЅc", "abc|"),
    ]:
        terminal.press(keys)
        assert terminal.line == line, repr(keys)
        terminal.press(CTRL_C)


def test_history_keeps_the_nine_newest_without_repeats(terminal):
    for number in [*range(12), 9]:
        terminal.press(f"  echo {number} \r")
    terminal.press(UP * 2 + "0\r")  # Edits a copy.

    recalled = []
    for _ in range(10):
        terminal.press(UP)
        recalled.append(terminal.line)
    assert recalled == [f"echo {number}|" for number in (110, 9, 11, 10, 8, 7, 6, 5, 4, 4)]

    terminal.press(CTRL_C + b"typed" + (UP + DOWN * 2).encode())
    assert terminal.line == "typed|"


def test_completion(terminal):
    for keys, line, below, highlighted in [
        ("  upt\t", "  uptime|", [], ""),
        ("ec text" + HOME + RIGHT * 2 + "\t", "echo| text", [], ""),
        ("fr\t", "fr|", ["free", "free_blocks"], "free"),
        ("fr\t\t", "fr|", ["free", "free_blocks"], "free_blocks"),
        ("fr\t" + LEFT + "\r", "free_blocks|", [], ""),
        ("fr\te", "fre|", [], ""),
        ("fr\t" + ESC, "fr|", [], ""),
        ("echo \t", "echo |", ["no", "completions"], ""),
    ]:
        terminal.press(keys)
        assert (terminal.line, terminal.below, terminal.highlighted) == (line, below, highlighted)
        terminal.press(CTRL_C)


def test_arrows_walk_the_grid_by_columns(terminal):
    terminal.press("\t")
    names = terminal.below
    by_columns = names[0::3] + names[1::3] + names[2::3]
    for key, expected in ((DOWN, by_columns[1:] + by_columns[:1]), (UP, by_columns[::-1])):
        for name in expected:
            terminal.press(key)
            assert (terminal.highlighted, terminal.below) == (name, names)


def test_line_stops_growing_at_its_limit(shell):
    shell.type("echo " + "x" * 2600 + HOME + "\t\r" + END + "\r")
    shell.device.run(1000)
    output = shell.read()
    assert output.count(b"\a") == 45 + 1
    assert b"\r\n" + b"x" * 2555 + b"\r\n" in output


def test_long_lines_do_not_pile_up_in_the_history(shell):
    before = free_heap(shell)
    for letter in "abcdefghi":
        shell.run("echo " + letter * 2555)
    assert before - free_heap(shell) < 16_000


def test_simple_commands(shell):
    assert shell.run("echo  two  words ") == " two  words\n"
    assert shell.run("nothing here") == "could not find command `nothing`, try `help`"
    shell.device.run(61_000)
    assert re.fullmatch(r"Uptime: 00d 00h 01m 0[12]s", shell.run("uptime"))

    blocks = re.findall(r"^A (\S+) S (\d+)$", shell.run("free_blocks"), re.M)
    assert abs(sum(int(size) for _, size in blocks) - free_heap(shell)) < 1024


def test_top(shell):
    once = shell.run("top 0")
    assert re.search(r"^cli_intercom +top +Running +16 +0x\w{8} +2048 ", once, re.M)

    shell.type("top 2000000000\r")
    shell.read_until("%CPU")
    shell.type(CTRL_C)
    shell.read_to_prompt(timeout_ms=1500)

    shell.type("top\r")
    for _ in range(3):
        shell.read_until("%CPU")
    shell.type(CTRL_C)
    rows = map(str.split, shell.read_to_prompt().splitlines()[1:])
    shares = {row[1]: float(row[-1]) for row in rows}
    assert shares["(-_-)"] > 90
    assert sum(shares.values()) == pytest.approx(100, abs=1)


def test_log_shows_other_threads_and_restores_the_level(shell):
    assert shell.run("log ?").count("<log") == 12

    shell.type("log warn\r")
    assert "Current log level: warn" in shell.read_until("Press CTRL+C to stop...")
    shell.send(b"\xc0")
    shell.read_until("Ignoring a malformed message")
    shell.type(CTRL_C)
    shell.read_to_prompt()

    shell.type("log\r")
    assert "Current log level: debug" in shell.read_until("stop...")


def test_host_that_stops_reading_the_log_does_not_lock_it(shell):
    device = shell.device
    shell.type("log\r")
    shell.read_until("stop...")
    device.run(500)
    device.command("cts hold")
    for _ in range(60):
        shell.send(b"\xc0")
    device.wait_for_log("Ignoring a malformed message", times=60)
    device.wait_for_log("Intercom lost sync, signaling death")
    device.wait_for_log("[CliShell] Stopped")


@pytest.mark.parametrize("leaving", ["the host", "the shell"])
def test_a_host_that_is_slow_for_a_moment_still_hears_the_session_end(shell, leaving):
    # A frame of the input service is on its way while the host takes no bytes.
    device = shell.device
    device.run(200)
    shell.read()
    device.command("cts hold")
    device.set_pin("gpio_sw_ok", low=True)
    device.run(50)
    if leaving == "the host":
        shell.send(b"\x40")
    else:
        shell.type(f"echo {'y' * 300}\rexit\r")
    device.run(500)
    device.command("cts free")
    device.wait_for(lambda: not shell.is_open, what="the session to end")
    # What a shell printed before it left is the host's too.
    if leaving == "the shell":
        assert f"\r\n{'y' * 300}\r\n".encode() in shell.read()


def test_crash_halts_with_a_report(shell):
    shell.type("crash\r")
    assert "[crash] Crash CLI command invoked" in shell.device.wait_for_halt()
    assert shell.read().endswith(b"No regrets.")


def test_every_way_to_end_a_session_leaves_nothing_behind(shell):
    device = shell.device
    device.run(2000)
    before = free_heap(shell)

    for keys, end in [
        ("exit now\r", None),
        ("half a line" + CTRL_D, None),
        ("top 2000000000\r", shell.disconnect),
        ("log\r" + "echo typed ahead\r" * 50, shell.disconnect),
    ]:
        stopped = device.log.count("[CliShell] Stopped")
        shell.type(keys)
        device.run(100)
        if end:
            end()
        device.wait_for_log("[CliShell] Stopped", timeout_ms=1500, times=stopped + 1)
        device.run(200)
        assert b"Welcome" in shell.spawn()
    assert free_heap(shell) == pytest.approx(before, abs=96)


def test_keystrokes_wait_for_the_next_session_unless_one_ends_after_them(device):
    shell = Shell(device)
    shell.type("echo dropped\r")
    shell.send(b"\x40")
    shell.type("echo early\r")
    shell.send(b"\x00")
    assert "dropped" not in shell.read_until("\r\nearly\r\n")

    # A host that starts again at once, while the last session is still ending.
    shell.type("top 100\r")
    shell.read_until("%CPU")
    shell.send(b"\x40")
    shell.send(b"\x00")
    shell.type("echo again\r")
    shell.read_until("\r\nagain\r\n")


def test_host_that_breaks_the_protocol_is_ignored(shell):
    malformed = [b"", b"\xc0", b"\x01x", b"\x41x", b"\x83ab", b"\x81ab", b"\x80" * 1019]
    for message in [*malformed, b"\x00"]:
        shell.device.link.send(ChannelId.CLI, message)
    assert shell.run("echo still here") == "still here\n"
    assert shell.device.log.count("Ignoring a") == 8


def test_flood_of_keystrokes_does_not_stop_the_link(device):
    shell = Shell(device)
    shell.type("x" * 20_000)
    device.run(1500)
    assert device.log.count("dropping input") == 1
    shell.send(b"\x40")
    device.run(10)
    shell.spawn()
    assert shell.run("echo again") == "again\n"
