"""The boards themselves: the line protocol and device time."""

import subprocess
import time

import pytest

from tools.host.board import Refused
from tools.host.channels.shell import Shell


def test_malformed_commands_are_refused_and_change_nothing(cold_device):
    assert cold_device.command("run 0x10") == "16"
    for line in [
        "",
        "walk 5",
        "run",
        "run -1",
        "run 5 6",
        "run 5x",
        "run 0x",
        "run 4294967296",
        "run 99999999999999999999999",
        "seed",
        "seed one",
        "tick 5",
        "fail sl_wifi_init",
        "fail no_such_function 1",
        "fail SL_WIFI_INIT 1",
        "fail sl_wifi_ini 1",
        "link 0",
        "link 0g",
        "run \xff\x00",
        "run 1" + " " * 2_000_000,
    ]:
        with pytest.raises(Refused):
            cold_device.command(line)
    assert cold_device.command("run 0") == "16"


def test_a_recorded_input_repeats_its_output_however_it_arrives(cold_device, program, tmp_path):
    recording = ["seed 7"]
    command = cold_device.command
    cold_device.command = lambda line: recording.append(line) or command(line)
    cold_device.boot()
    shell = Shell(cold_device)
    shell.spawn()
    shell.run("top 0")
    shell.run("device_info")
    script = "\n".join([*recording, "busy", ""]).encode()

    def replay(name, piece_size):
        with open(tmp_path / f"{name}.out", "w+b") as output:
            command = [program, tmp_path / name]
            with subprocess.Popen(command, bufsize=0, stdin=subprocess.PIPE, stdout=output) as run:
                for start in range(0, len(script), piece_size):
                    run.stdin.write(script[start : start + piece_size])
                    time.sleep(0.001)
            output.seek(0)
            return output.read()

    at_once = replay("at_once", len(script))
    assert at_once.count(b"\nok") == len(recording)
    assert at_once == replay("in_pieces", 331)


def test_a_halted_board_still_answers(shell):
    shell.type("crash\r")
    shell.device.wait_for_halt()
    before = shell.device.now
    shell.device.run(5000)
    assert shell.device.now >= before + 5000
    assert shell.device.log.count("[CRASH]") == 1
