"""The board maker's widgets on the real firmware: tool-widget-check.efi shows skinned buttons, a drop-down list and an
item list, whose items move by keys and by the pointer's drag, then the update dialog, a tool window and the file
dialog, which saves a profile on the machine's USB stick twice. mtools prepares the stick and reads it back."""

import re
import subprocess
import time

import pytest

from board import BUILD, NON_VOLATILE_BOOT_RUNTIME, OS_LOADER, Board, list_files, read_file, store_variable

TOOL_WIDGET_CHECK = BUILD / "tool-widget-check.efi"
# Where the check finds the language to speak: the stock firmware keeps no "PlatformLang" of ours across its boot.
CHECK_LANGUAGE_GUID = "3f6c2a1d-8e47-4b95-a0d2-5c7e91b4f806"


def fill_stick(stick):
    """A folder of profiles and a text file at the root, which the filter leaves out."""
    subprocess.run(["mmd", "-i", str(stick), "::/PROFILES"], check=True)
    for name, data in (("/PROFILES/fast.bin", b"fast"), ("/readme.txt", b"text")):
        source = stick.parent / name.rsplit("/", 1)[-1]
        source.write_bytes(data)
        subprocess.run(["mcopy", "-i", str(stick), str(source), "::" + name], check=True)


# Longer words and other scripts at one size each; the keys and what they do are the same in every language.
@pytest.mark.parametrize("width, height, language", [(1024, 768, "en-US"), (1920, 1080, "en-US"),
                                                     (1024, 768, "de-DE"), (1920, 1080, "ja-JP")])
def test_the_widgets_show_and_the_file_dialog_saves_on_the_stick(machine_folder, screenshots, width, height,
                                                                 language):
    board = Board(machine_folder, (width, height), image=TOOL_WIDGET_CHECK)
    board.state.prepare(OS_LOADER)
    fill_stick(board.state.stick)
    store_variable(board.state.nvram, "TorvexCheckLanguage", CHECK_LANGUAGE_GUID, NON_VOLATILE_BOOT_RUNTIME,
                   language.encode() + b"\0")
    named = "" if language == "en-US" else f"-{language}"

    def shot(name):
        machine.settle()
        machine.screenshot(screenshots / f"tool-widgets-{width}x{height}{named}-{name}.png")

    with board as machine:
        machine.wait_for_log(rf"^tools: screen {width}x{height}$")
        machine.wait_for_log(r"^tools: panels$")
        shot("panels")
        machine.press_apart("down", "down")
        machine.wait_for_log(r"^tools: list 2 orders 1 2 3 4$")
        machine.press_apart("minus")
        machine.wait_for_log(r"^tools: list 2 orders 2 1 3 4$")
        machine.press_apart("minus")
        machine.wait_for_log(r"^tools: list 2 orders 3 1 2 4$")
        shot("panels-moved")
        # The pointer drags the first row's item down past the second row's: they swap places.
        left, top, row = (1000, 300, 68 + 6) if width == 1920 else (552, 200, 48 + 6)
        machine.drag((left + 60, top + row // 2), (left + 60, top + row + row * 3 // 4))
        machine.wait_for_log(r"^tools: list 2 orders 3 2 1 4$", timeout=20)
        shot("panels-dragged")
        machine.press_apart("ret")

        machine.wait_for_log(r"^tools: update dialog$")
        shot("update")
        machine.press_apart("down", "down", "down")
        shot("update-scrolled")
        machine.press_apart("left", "ret")
        machine.wait_for_log(r"^tools: update dialog EFI_SUCCESS 1$")

        machine.wait_for_log(r"^tools: tool window$")
        shot("tool-window")
        machine.press_apart("ret")

        machine.wait_for_log(r"^tools: file dialog$")
        log = machine.log()
        usb = [int(index) for index in re.findall(r"^tools: volume (\d+) .* usb 1$", log, re.M)]
        assert usb, "the stick is offered for saving"
        shot("file-dialog")
        machine.press_apart("ret")
        shot("file-dialog-disks")
        machine.press_apart(*["down"] * usb[0], "ret")
        shot("file-dialog-root")
        machine.press_apart("ret")
        shot("file-dialog-folder")
        machine.press_apart("down")
        shot("file-dialog-file")
        machine.press_apart("up", "ret")
        machine.press_apart("tab", "p", "r", "o", "f", "i", "l", "e")
        shot("file-dialog-name")
        machine.press_apart("ret")
        machine.wait_for_log(r"^tools: file dialog EFI_SUCCESS saved 1$")
        assert read_file(machine.state.stick, "/profile.BIN") == b"first profile"

        machine.wait_for_log(r"^tools: file dialog$[\s\S]*^tools: file dialog$", timeout=30)
        machine.press_apart("ret")
        machine.press_apart(*["down"] * usb[0], "ret")
        machine.press_apart("tab", "p", "r", "o", "f", "i", "l", "e", "ret")
        shot("file-dialog-overwrite")
        machine.press_apart("ret")
        time.sleep(1)
        assert machine.log().count("saved 1") == 1, "No keeps the dialog open"
        assert read_file(machine.state.stick, "/profile.BIN") == b"first profile"
        # The last key ends the check, which leaves nothing that waits for a key.
        machine.press_apart("ret", "left")
        machine.press("ret")
        machine.wait_for_log(r"^tools: done$")
        assert read_file(machine.state.stick, "/profile.BIN") == b"second profile"
        names = list_files(machine.state.stick)
        assert "profile.BIN" in names and not any(name.endswith((".new", ".old")) for name in names)
