"""The support form on the real firmware: opened from the Tools page, filled in with the keys, a file of the stick
attached through the file dialog, and sent; the test's SMTP server, reached through QEMU's restricted user network,
receives the mail at the address of the chosen language, with the system's description and the attachment."""

import email
import email.policy
import time

import pytest

from board import OS_LOADER, Board
from network import MailPeer, build_setting, network_card, start_smtp_server
from test_setup_pages import open_tools_tab

# Keys that come faster than a screen redraws are dropped, as a person's held key would be.
KEY_GAP = 0.6
GERMAN_MAILBOX = build_setting("TORVEX_SUPPORT_MAILBOX_3", "support3@torvex.example")
ATTACHMENT = b"board log: fan 2 stopped at 10:42\n"



def type_text(machine, text: str):
    """Each character as the key that makes it, with shift where it needs one."""
    named = {" ": "spc", ".": "dot", "-": "minus", ",": "comma"}
    for character in text:
        if character == "@":
            machine.chord("shift", "2")
        elif character.isupper():
            machine.chord("shift", character.lower())
        else:
            machine.press(named.get(character, character))
        time.sleep(KEY_GAP)


def open_support_form(machine):
    """The Tools tab, where the form's row follows the two updates and the eight board tools."""
    open_tools_tab(machine)
    machine.press_apart(*["down"] * 10, "ret")
    machine.wait_until_still()


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_form_sends_the_request_with_the_attachment(machine_folder, tmp_path, screenshots, width, height):
    peer = MailPeer()
    server = start_smtp_server(peer)
    log = tmp_path / "FANLOG.TXT"
    log.write_bytes(ATTACHMENT)
    board = Board(machine_folder, (width, height), network=network_card(smtp_port=server.port))
    board.state.prepare(OS_LOADER, stick_files=(log,))
    # A system disk without a file system: nothing boots, and setup opens by itself.
    board.state.system_disk.write_bytes(bytes(4 << 20))
    shot = lambda name: machine.screenshot(screenshots / f"support-form-{width}x{height}-{name}.png")  # noqa: E731
    try:
        with board as machine:
            machine.wait_for_hand_over(1)
            open_support_form(machine)
            shot("empty")
            # A Subject left empty is refused before anything is sent.
            machine.press_apart(*["tab"] * 10, "ret")  # From Name to Submit.
            machine.wait_until_still()
            shot("refused")
            machine.press_apart("ret", "tab", "tab")  # Past Cancel to Name again.

            for text in ("Ada Lovelace", "5550100", "Japan", "ada@example.org"):
                type_text(machine, text)
                machine.press_apart("tab")
            machine.press_apart("ret")  # The language picker, under the field.
            machine.wait_until_still()
            shot("languages")
            machine.press_apart("down", "down", "ret", "tab")  # Chinese, Dutch, German.
            type_text(machine, "Linux")
            machine.press_apart("tab")
            type_text(machine, "Fan stops")
            machine.press_apart("tab", "ret")  # The attach button opens the file dialog.
            machine.wait_until_still()
            shot("file-dialog")
            machine.press_apart("ret")  # The disks: the firmware's own volume, then the stick.
            machine.wait_until_still()
            machine.press_apart("down", "ret")
            machine.wait_until_still()
            shot("file-dialog-stick")
            machine.press_apart("ret")  # Its one file.
            machine.wait_until_still()
            shot("attached")
            machine.press_apart("tab", "tab", "ret")  # Delete button, issue button: its list.
            machine.wait_until_still()
            shot("issues")
            machine.press_apart("down", "ret", "tab")  # Past the category "POST Issues." to the first issue.
            type_text(machine, "The second fan stops after a minute.")
            machine.wait_until_still()
            shot("filled")
            machine.press_apart("tab", "ret")  # Submit.
            machine.wait_until_still()
            shot("confirm")
            machine.press_apart("ret")
            deadline = time.monotonic() + 120
            while not peer.messages and time.monotonic() < deadline:
                time.sleep(0.5)
            machine.wait_until_still()
            shot("sent")
            machine.press_apart("ret")
    finally:
        server.stop()

    assert len(peer.messages) == 1, machine.log()
    sender, recipients, content = peer.messages[0]
    assert sender == "ada@example.org"
    assert recipients == [GERMAN_MAILBOX], "German is the language's row"
    message = email.message_from_bytes(content, policy=email.policy.default)
    assert message["Subject"] == "$Torvex TX-1 Reference$ Fan stops"
    body = message.get_body(("plain",)).get_content().replace("\r\n", "\n")
    assert "Name:Ada Lovelace\nPhone:5550100\nCountry:Japan\nEmail:ada@example.org\nLanguage:German\nOS:Linux\n" in body
    assert "Issue Item :MAC address invalid in both CMOS and Flash.\n" in body
    assert "Problem Description:\nThe second fan stops after a minute.\n" in body
    assert "System Configuration:" in body
    attachments = list(message.iter_attachments())
    assert [part.get_filename() for part in attachments] == ["FANLOG.TXT"]
    assert attachments[0].get_content() in (ATTACHMENT, ATTACHMENT.decode())
