"""`make run TAP=NAME`, from first use to a light that a real controller switches."""

import pathlib
import re
import subprocess
import sys
import types

import pytest
from controller import Controller

ROOT = pathlib.Path(__file__).resolve().parents[2]


class Session:
    """The command in the test's network. The fixtures' own device only keeps the time here."""

    def __init__(self, network, program, state_dir):
        self._clock = network.device
        self._path = state_dir.with_suffix(".txt")
        command = [sys.executable, "-m", "tools.host", program, state_dir, "--tap", "qelo0"]
        with self._path.open("w") as output:
            self._process = network.start(
                command, cwd=ROOT, stdin=subprocess.PIPE, stdout=output, stderr=output
            )

    @property
    def output(self):
        return self._path.read_text()

    def expect(self, pattern):
        return self._clock.wait_for(lambda: re.search(pattern, self.output), 60_000, pattern)

    def end(self):
        self._process.stdin.close()
        assert self._process.wait(60) == 0, self.output


@pytest.mark.parametrize("board", ["linux"])
def test_the_printed_code_commissions_the_light_for_good(network, program, tmp_path):
    state_dir = tmp_path / "light"
    session = Session(network, program, state_dir)
    code = session.expect(r"code (\d{4}-\d{3}-\d{4}), QR code MT:")[1]

    trusted = types.SimpleNamespace(
        root=(state_dir / "matter" / "root.der").read_bytes(),
        declaration_signer=(state_dir / "matter" / "declaration-signer.der").read_bytes(),
    )
    controller = Controller(network, tmp_path / "controller")
    controller.commission(code, trusted)
    controller.invoke(1, "OnOff", "on")
    session.expect(r"(?s)Commissioning: complete.*Fabrics: 1.*The light is on\.")
    session.end()

    session = Session(network, program, state_dir)
    session.expect("Fabrics: 1")
    session.end()
    assert "QR code" not in session.output
