"""The `nvm_test` shell, and through it the object store on flash that loses its power."""

import pytest


@pytest.fixture
def nvm(shell):
    assert "Welcome to nvm test shell!" in shell.run("nvm_test")
    return shell


def restart(device, shell):
    device.restart()
    shell.spawn()
    shell.run("nvm_test")


def converse(shell, exchanges):
    for line, answer in exchanges:
        assert shell.run(line).strip() == answer, line


def test_objects_last_until_they_are_deleted_or_erased(nvm, device):
    converse(
        nvm,
        [
            ("write 255 0123", "Wrote 2 bytes to key 0xFF"),
            ("write 2 " + "a5" * 100, "Wrote 100 bytes to key 0x2"),
            ("write 3 00", "Wrote 1 bytes to key 0x3"),
            ("del 3", "Deleted key 0x3"),
            ("test", "Write/read key 0x10000 OK\nDelete key 0x10000 OK\nCounter 0x1FFFF OK"),
        ],
    )
    restart(device, nvm)
    converse(
        nvm,
        [
            ("read 255", "Read 2 bytes: 0123"),
            ("read 2", "Read 100 bytes: " + "A5" * 100),
            ("del 3", "Failed to find key 0x3"),
            ("erase", "Erasing nvm storage...\nSuccessfully erased nvm storage"),
        ],
    )
    restart(device, nvm)
    converse(nvm, [("read 255", "Failed to find key 0xFF")])


def test_bad_arguments_and_a_failing_store_are_reported(nvm, device):
    write_usage = "Usage: write <key> <hex data>"
    converse(
        nvm,
        [
            ("read", "Usage: read <key>"),
            ("del x", "Usage: del <key>"),
            ("write 1", write_usage),
            ("write 1 abc", write_usage),
            ("write 1 zz", write_usage),
            ("write 1 " + "00" * 101, "Data too long: 101 > 100"),
            ("write 1048576 00", "Failed to write 1 bytes to key 0x100000"),
            ("write -1 00", "Failed to write 1 bytes to key 0xFFFFFFFF"),
            ("write 1 11", "Wrote 1 bytes to key 0x1"),
        ],
    )
    for function, line, error in [
        ("nvm3_readData", "read 1", "Failed to read 1 bytes from key 0x1"),
        ("nvm3_deleteObject", "del 1", "Failed to delete key 0x1"),
        ("nvm3_eraseAll", "erase", "Failed to erase nvm storage"),
        ("nvm3_writeData", "test", "Failed to write data to key 0x10000"),
        ("nvm3_incrementCounter", "test", "Failed to increment counter 0x1FFFF"),
    ]:
        device.command(f"fail {function} 1")
        assert error in nvm.run(line)
    converse(nvm, [("read 1", "Read 1 bytes: 11")])


@pytest.mark.parametrize("cut", [5, 14])
def test_a_power_cut_in_a_write_or_in_the_repack_after_it_loses_nothing(nvm, device, cut):
    nvm.run("write 1 0102")
    nvm.run("write 2 03")
    # A cut in a record's header makes the next write repack, which the second cut interrupts.
    for _ in range(2):
        device.command(f"cut {cut}")
        nvm.type("write 1 aabbccdd\r")
        device.wait_for_halt()
        restart(device, nvm)
        converse(nvm, [("read 1", "Read 2 bytes: 0102"), ("read 2", "Read 1 bytes: 03")])
    converse(nvm, [("write 1 ee", "Wrote 1 bytes to key 0x1"), ("read 1", "Read 1 bytes: EE")])
