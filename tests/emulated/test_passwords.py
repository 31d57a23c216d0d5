"""The passwords on the real firmware: both are set in setup with the check at every boot; the user's password then
opens setup at the user's level, where F9 and the language list do nothing; three wrong passwords stop the machine
for good, whatever is pressed; and with the registered USB key attached the machine boots without asking."""

import time

from board import HANDED_OVER, Board, read_variables
from test_setup_screen import enter_setup, is_setup_background

BOOTED = "os-loader: the system disk was booted"
SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
PASSWORD_POLICY = 4308
LANGUAGE_BUTTON = (636, 748)


def type_text(machine, text: str) -> None:
    machine.press_apart(*text, "ret")


def set_password(machine, password: str) -> None:
    """Enter on the focused password row, then the new password and its confirmation."""
    machine.press_apart("ret")
    time.sleep(1)
    type_text(machine, password)
    time.sleep(0.5)
    type_text(machine, password)
    time.sleep(1)


def set_both_passwords_asked_at_every_boot(machine, screenshot=None) -> None:
    """From the first hand-over: into setup, where the Security page gets both passwords and the check at every boot,
    then F10 saves and the machine resets."""
    machine.wait_for_hand_over(1)
    machine.press("delete")
    enter_setup(machine)
    time.sleep(1)
    machine.press_apart("right", "right", "right", "right")
    time.sleep(1)
    set_password(machine, "admin7")
    machine.press_apart("down")
    set_password(machine, "user7")
    # Password Check: Never, Setup, Always.
    machine.press_apart("down", "ret")
    time.sleep(1)
    machine.press_apart("down", "down", "ret")
    time.sleep(1)
    if screenshot:
        machine.screenshot(screenshot)
    machine.save_and_reset()


def is_prompt(screen) -> bool:
    """The password box in the middle of a black screen: its teal title bar over its light entry field."""
    red, green, blue = screen.pixel(screen.width // 2, screen.height // 2 - 24)
    field = screen.pixel(screen.width // 2, screen.height // 2)
    return red < 20 and 40 < green < 100 and blue > green - 20 and min(field) > 200


def middle(screen) -> bytes:
    row = screen.width * 3
    return screen.rgb[screen.height // 3 * row:screen.height * 2 // 3 * row]


def test_the_user_password_gives_the_users_level_and_three_wrong_ones_stop_the_machine(machine_folder, screenshots):
    with Board(machine_folder) as machine:
        set_both_passwords_asked_at_every_boot(machine, screenshots / "passwords-set-1024x768.png")
        setup = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
        assert setup[PASSWORD_POLICY] == 2

        # With the check at every boot, asking for setup asks for the password first; the user's gives the user's
        # level, at which F9 loads no defaults and the language list does not open.
        machine.wait_for_hand_over(2)
        machine.press("delete")
        machine.wait_for_screen(is_prompt, 60, "the password prompt")
        time.sleep(2)
        machine.screenshot(screenshots / "passwords-prompt-1024x768.png")
        type_text(machine, "user7")
        # The user's level opens the advanced pages.
        machine.wait_for_screen(is_setup_background, 60, "setup at the user's level")
        time.sleep(2)
        machine.screenshot(screenshots / "passwords-user-setup-1024x768.png")
        page = machine.screen()
        machine.press_apart("f9")
        time.sleep(3)
        machine.screenshot(screenshots / "passwords-user-f9-1024x768.png")
        assert middle(machine.screen()) == middle(page), "F9 asked to load the defaults"
        machine.click(*LANGUAGE_BUTTON)
        time.sleep(3)
        assert middle(machine.screen()) == middle(page), "the language list opened"
        assert BOOTED not in machine.log()

        # Three wrong passwords: "System stop!", and nothing boots, whatever is pressed.
        machine.qmp.execute("system_reset")
        machine.wait_for_hand_over(3)
        machine.wait_for_screen(is_prompt, 60, "the password prompt")
        time.sleep(2)
        for attempt in range(3):
            type_text(machine, "guess")
            time.sleep(1.5)
            if attempt < 2:
                machine.screenshot(screenshots / "passwords-retry-1024x768.png")
                machine.press_apart("ret")
                time.sleep(1)
        machine.screenshot(screenshots / "passwords-stop-1024x768.png")
        # The "System stop!" box takes the first keys through the board's key service; the stopped machine then
        # reads them from the console, past the service, where no wait for a key shows.
        machine.press_apart("ret", "esc", "f2", "delete", "f11", "tab", "spc", "y", read=False)
        time.sleep(10)
        machine.screenshot(screenshots / "passwords-stopped-after-keys-1024x768.png")
        assert BOOTED not in machine.log()
        assert machine.log_lines(HANDED_OVER) == 3, "the machine started again"
        assert not is_prompt(machine.screen()), "the prompt asked again"


def test_with_the_registered_usb_key_attached_the_machine_boots_without_asking(machine_folder, screenshots):
    with Board(machine_folder) as machine:
        set_both_passwords_asked_at_every_boot(machine)
        # Without the key the password is asked for.
        machine.wait_for_hand_over(2)
        machine.wait_for_screen(is_prompt, 60, "the password prompt")
    with Board(machine_folder, conditions=("usb-key",)) as machine:
        machine.wait_for_log(r"^board: conditions: the USB key is ")
        machine.wait_for_log(rf"^{BOOTED}$", timeout=60)
        machine.screenshot(screenshots / "passwords-usb-key-booted-1024x768.png")
