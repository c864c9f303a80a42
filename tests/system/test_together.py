"""Every service at once: under load, for a long time, and while the tick count wraps."""

import pytest

import memory
from matter_peer.model import ON_OFF, TIMED_ON, UP_TIME
from scenario import Scenario
from tools.host import Device
from tools.host.channels.matter import FrameType
from tools.host.channels.wifi import State

STACKS_AND_PRIORITIES = {
    "Init": (2048, 16),
    "(-_-)": (None, 0),
    "TimersSrv": (None, 30),
    "SerialControlDriver": (512, 18),
    "IntercomSrv": (2048, 16),
    "IntercomRxSrv": (2048, 16),
    "IntercomWatchdogSrv": (512, 16),
    "CliIntercomSrv": (2048, 16),
    "CliIntercomTx": (1024, 16),
    "CliShell": (4096, 16),
    "top": (2048, 16),
    "InputSrv": (1024, 16),
    "StatusLightsSrv": (1024, 16),
    "TlsCryptoServer": (1024, 16),
    "WifiSrv": (4096, 16),
    "LwipWorker": (2048, 16),
    "sli_wifi_command_engine": (1636, 26),
    "si91x_async_rx_event": (1536, 27),
    "BleSrv": (4096, 16),
    "BleWorker": (3072, 16),
    "MatterSrv": (8192, 16),
}


@pytest.fixture
def scenario(device):
    return Scenario(device)


@pytest.mark.parametrize("board", ["m4"])
def test_threads_have_their_names_stacks_and_priorities(scenario):
    threads = memory.threads(scenario.shell)
    assert sorted(thread.name for thread in threads) == sorted(STACKS_AND_PRIORITIES)
    for thread in threads:
        stack, priority = STACKS_AND_PRIORITIES[thread.name]
        assert (thread.stack, thread.priority) == (stack or thread.stack, priority), thread.name


@pytest.mark.parametrize("board", ["m4"])
def test_a_soak_loses_no_frame_and_no_memory(device, scenario, pytestconfig):
    def free_heap_after_a_round():
        scenario.play(1000)
        scenario.reconnect()
        return memory.free_heap(scenario.shell)

    # The first round makes what is made only once, such as buffers that grow to their size.
    scenario.commission()
    first = free_heap_after_a_round()
    later = [free_heap_after_a_round() for _ in range(pytestconfig.getoption("soak_rounds"))]
    assert later[-1] == first, later

    scenario.play(1000)
    assert memory.least_free_heap(scenario.shell) >= memory.HEAP_MARGIN
    for thread in memory.threads(scenario.shell):
        assert thread.stack_unused >= memory.STACK_MARGIN, thread
    assert int(device.command("mainstack")) >= memory.STACK_MARGIN


class LongRunningDevice(Device):
    """After each power-on its tick count wraps at the same moment."""

    WRAP_MS = 20_000

    def power_on(self):
        super().power_on()
        self.command(f"tick {2**32 - self.WRAP_MS}")


@pytest.mark.parametrize("board", ["linux"])
def test_the_tick_count_wraps_without_harm(program, tmp_path):
    with LongRunningDevice(program, tmp_path, seed=1) as device:
        device.boot()
        scenario = Scenario(device)
        scenario.commission()
        admin, host, wifi = scenario.admin, scenario.node.host, scenario.node.wifi
        device.run(device.WRAP_MS - 1000 - device.now)
        up_time = admin.read(UP_TIME)
        wifi.reports()

        # The light's timer starts before the wrap, and must end neither early nor late.
        with scenario.load():
            admin.invoke(TIMED_ON, {0: 0, 1: 20, 2: 0})
            assert device.now < device.WRAP_MS
            assert host.next(FrameType.SWITCH_STATE) is True
            device.run(1800)
            assert admin.read(ON_OFF) is True
            assert host.next(FrameType.SWITCH_STATE, timeout_ms=400) is False
        assert "Uptime: 00d 00h 00m 0" in scenario.shell.run("uptime")

        scenario.play(1000)
        device.run(device.WRAP_MS + 29_000 - device.now)
        assert [report.state for report in wifi.reports()] == [State.CONNECTED] * 2
        assert admin.read(UP_TIME) - up_time == pytest.approx(30, abs=1)
        scenario.reconnect()
        scenario.play(1000)
