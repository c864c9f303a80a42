"""The command behind `make run`, on a pipe and on a terminal."""

import os
import pathlib
import pty
import select
import signal
import subprocess
import sys
import termios

import pytest

from tools.host.text import plain

ROOT = pathlib.Path(__file__).resolve().parents[2]
PATIENCE_S = 60


@pytest.fixture
def command(program, tmp_path):
    return [sys.executable, "-m", "tools.host", program, tmp_path / "state"]


def piped(command, text):
    return subprocess.run(command, cwd=ROOT, input=text, capture_output=True, timeout=PATIENCE_S)


def read_until(terminal, text):
    output = b""
    while text not in output:
        assert select.select([terminal], [], [], PATIENCE_S)[0], output
        output += os.read(terminal, 4096)


def test_piped_lines_are_run_in_turn(command, tmp_path):
    result = piped(command, b"uptime\r\ntop\n\x03\n\nuptime")
    assert result.returncode == 0, result.stderr
    assert plain(result.stdout).count("917>: uptime\nUptime: ") == 2
    assert "IntercomSrv" in plain(result.stdout)
    assert str(tmp_path / "state") in plain(result.stderr)
    assert b"THIS side ready: Cli" in (tmp_path / "state" / "log.txt").read_bytes()


def test_piped_lines_wait_for_a_nested_shell_and_pass_its_notifications(command):
    lines = ["wifi_cli_test wifi_deinit", "wifi_calibration", "set_power 5", "exit"]
    lines += ["ble_per_test", "rx", "stop", "exit", "uptime"]
    result = piped(command, "\n".join(lines).encode())
    assert result.returncode == 0, result.stderr
    output = plain(result.stdout)
    assert "set_power 5\nTransmit test started\n" in output
    assert "[ble_per] Rx Stats" in output and "BLE PER test Rx stopped" in output
    assert "917>: uptime\nUptime: " in output


def test_halt_shows_the_crash_report_and_fails(command):
    result = piped(command, b"crash\nuptime\n")
    assert result.returncode == 1
    assert b"[CRASH]" in result.stderr and b"System halted" in result.stderr


@pytest.mark.parametrize(
    "keys, status",
    [(b"\x04", 0), (b"crash\r", 1), (None, 128 + signal.SIGTERM)],
    ids=["Ctrl+D", "halt", "signal"],
)
def test_terminal_passes_keys_on_and_is_restored(command, keys, status):
    ours, theirs = pty.openpty()
    settings = termios.tcgetattr(theirs)
    with subprocess.Popen(command, cwd=ROOT, stdin=theirs, stdout=theirs, stderr=theirs) as process:
        try:
            read_until(ours, b"917>: ")
            os.write(ours, b"junk\x03")
            read_until(ours, b"^C")
            os.write(ours, b"upt\t\r")
            read_until(ours, b"Uptime: ")
            if keys:
                os.write(ours, keys)
            else:
                process.terminate()
            assert process.wait(PATIENCE_S) == status
            assert termios.tcgetattr(theirs) == settings
        finally:
            process.kill()
            os.close(ours)
            os.close(theirs)
