"""The pointer and the screen capture on the real firmware: pointer-check.efi draws a window, starts the board's pointer
service over the machine's USB tablet and says where the pointer is and what its buttons did; F12 saves the screen on
the USB stick, which mtools reads back."""

import re
import struct

from board import BUILD, Board, list_files, poll, read_file

POINTER_CHECK = BUILD / "pointer-check.efi"
SPRITE = (12, 19)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def move(machine, x, y):
    machine.move_pointer(x, y)
    found = machine.wait_for_log(rf"^pointer: at ({x - 1}|{x}|{x + 1}) ({y - 1}|{y}|{y + 1})$")
    return int(found[1]), int(found[2])


def move_on_screen(machine, x, y, view, screen):
    """Moves the tablet, which spans the view, to a point of the larger screen; where the service put the pointer."""
    machine.move_pointer(x * (view[0] - 1) // (screen[0] - 1), y * (view[1] - 1) // (screen[1] - 1))
    near = lambda value: "|".join(str(value + d) for d in range(-2, 3))  # noqa: E731
    found = machine.wait_for_log(rf"^pointer: at ({near(x)}) ({near(y)})$")
    return int(found[1]), int(found[2])


def sprite_box(screen, x, y):
    return [screen.pixel(x + dx, y + dy) for dy in range(SPRITE[1]) for dx in range(SPRITE[0])]


def test_the_pointer_follows_the_tablet_without_trails(machine_folder, screenshots):
    with Board(machine_folder, (1024, 768), image=POINTER_CHECK) as machine:
        machine.wait_for_log(r"^pointer: service EFI_SUCCESS$")
        machine.wait_for_log(r"^pointer: drawn$")
        scene = machine.wait_for_screen(lambda screen: not screen.is_blank(), what="the scene")
        places = [move(machine, x, y) for x, y in ((300, 200), (310, 215), (512, 384), (700, 500), (150, 600))]
        last = places[-1]
        screen = machine.wait_for_screen(lambda screen: screen.pixel(*last) == BLACK, what="the pointer's tip")
        machine.screenshot(screenshots / "pointer-1024x768.png")
        assert screen.pixel(last[0] + 1, last[1] + 5) == WHITE, "the arrow is white inside"
        for x, y in places[:-1]:
            assert sprite_box(screen, x, y) == sprite_box(scene, x, y), f"a trail at {x}, {y}"

        machine.click(*last)
        machine.wait_for_log(r"^pointer: event 2 at ")
        machine.click(*last)
        machine.wait_for_log(r"^pointer: event 4 at ")
        machine.click(*last, button="right")
        machine.wait_for_log(r"^pointer: event 1 at ")

        # A drag: the left button held while the pointer moves, and let go at its end; then the wheel, both ways.
        presses = machine.log().count("pointer: event 2 at ")
        machine.button("left", True)
        poll(lambda: machine.log().count("pointer: event 2 at ") > presses, 20, "the press before the drag")
        for step in (1, 2, 3):
            machine.move_pointer(last[0] + 30 * step, last[1] - 20 * step)
        machine.wait_for_log(r"^pointer: event 6 at ")
        machine.button("left", False)
        machine.wait_for_log(r"^pointer: event 9 at ")
        for button, event in (("wheel-up", 21), ("wheel-down", 22)):
            machine.button(button, True)
            machine.button(button, False)
            machine.wait_for_log(rf"^pointer: event {event} at ")


def test_on_a_small_display_the_view_pans_after_the_pointer(machine_folder, screenshots):
    with Board(machine_folder, (800, 600), image=POINTER_CHECK) as machine:
        machine.wait_for_log(r"^pointer: view 800x600 of 1024x768$")
        machine.wait_for_log(r"^pointer: drawn$")
        scene = machine.wait_for_screen(lambda screen: not screen.is_blank(), what="the scene")

        # The tablet spans the display, and the service stretches it over the whole screen: near its far corner the
        # view shows the screen's right and bottom part.
        x, y = move_on_screen(machine, 900, 700, (800, 600), (1024, 768))
        machine.wait_for_log(r"^pointer: pan 224 168$")
        tip = (x - 224, y - 168)
        panned = machine.wait_for_screen(lambda screen: screen.pixel(*tip) == BLACK, what="the pointer in the view")
        machine.screenshot(screenshots / "pointer-800x600-panned.png")
        assert panned.pixel(tip[0] + 1, tip[1] + 5) == WHITE, "the arrow is white inside"
        assert panned.rgb != scene.rgb, "the view moved"

        # Back near the left edge the view returns, and where the sprite was the scene shows again.
        back = move_on_screen(machine, 130, 130, (800, 600), (1024, 768))
        machine.wait_for_log(r"^pointer: pan 0 0$")
        screen = machine.wait_for_screen(lambda screen: screen.pixel(*back) == BLACK, what="the pointer at the start")
        machine.screenshot(screenshots / "pointer-800x600-back.png")
        assert sprite_box(screen, *tip) == sprite_box(scene, *tip), "a trail where the panned view showed the pointer"


def test_a_capture_on_the_stick_equals_the_screen(machine_folder, screenshots):
    with Board(machine_folder, (1024, 768), image=POINTER_CHECK) as machine:
        machine.wait_for_log(r"^pointer: drawn$")
        move(machine, 400, 300)
        machine.press("f12")
        machine.wait_for_log(r"^pointer: captured EFI_SUCCESS$")
        screen = machine.screen()
        machine.screenshot(screenshots / "capture-1024x768.png")
    names = [name for name in list_files(machine.state.stick) if re.fullmatch(r"\d{12}\.BMP", name)]
    assert len(names) == 1, names
    data = read_file(machine.state.stick, "/" + names[0])
    assert data[:2] == b"BM"
    size, _, offset, header, width, height, planes, bits = struct.unpack_from("<IIIIiiHH", data, 2)
    assert (size, offset, header, width, height, planes, bits) == (len(data), 54, 40, 1024, 768, 1, 24)
    row = (width * 3 + 3) // 4 * 4
    for y in range(height):
        line = data[offset + (height - 1 - y) * row:][:width * 3]
        expected = bytes(channel for x in range(width) for channel in reversed(screen.pixel(x, y)))
        assert line == expected, f"row {y} differs"
