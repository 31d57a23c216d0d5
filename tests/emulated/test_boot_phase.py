"""The reference board's boot phase on the emulated machine: the driver that it loads, and the POST flow that it
hands the machine to."""

import re

from board import BUILD, Board, boot_options, read_variables


def test_the_dispatcher_loads_the_driver_from_its_volume_and_its_protocols_answer(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: (the )?setup driver (is up|did not come up)")
        lines = machine.log().splitlines()
    assert re.search(r"setup volume: \d+ bytes handed to the dispatcher: EFI_SUCCESS", machine.log())
    assert "board: setup volume: dispatch: EFI_SUCCESS" in lines
    # Nothing has been pressed, so the driver reports no request.
    assert "board: setup driver: engine status answers EFI_NOT_READY (setup requested 0, boot flow 0)" in lines
    # The consoles are there when the driver loads, so it has put up the POST screen: the logo or the text screen.
    assert re.search(r"^board: setup driver: POST services answer, POST state [12]$", machine.log(), re.M)
    assert "board: setup driver: its form browser is installed" in lines
    languages = "en-US;es-ES;de-DE;ru-RU;ko-KR;ja-JP;zh-chs;zh-cht"
    assert f"board: setup driver: its strings are registered, in {languages}" in lines
    assert "board: setup driver is up" in lines


def test_a_driver_without_its_setup_data_leaves_nothing_behind(machine_folder):
    with Board(machine_folder, image=BUILD / "board-without-setup-data.efi") as machine:
        machine.wait_for_log(r"^board: (the )?setup driver (is up|did not come up)")
        lines = machine.log().splitlines()
    assert "board: setup volume: dispatch: EFI_SUCCESS" in lines
    for absent in ("no engine status protocol", "no POST services", "no logo table status"):
        assert f"board: setup driver: {absent}" in lines
    assert not [line for line in lines if "its strings are registered" in line or "form browser is installed" in line]
    assert "board: setup driver is up" not in lines


def test_a_plain_machine_without_disks_is_enough_for_the_board(machine_folder):
    with Board(machine_folder, devices=False) as machine:
        machine.wait_for_log(r"^board: (the )?setup driver (is up|did not come up)")
        log = machine.log()
    assert "board: setup driver is up" in log
    assert "added Boot" not in log
    assert boot_options(read_variables(machine.state.nvram)) == {}


def test_left_alone_the_post_flow_boots_the_system_disk(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_hand_over(1)
        machine.wait_for_log(r"^os-loader: the system disk was booted$")
        log = machine.log()
    assert "the POST flow returned" not in log
