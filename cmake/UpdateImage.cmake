# An update image for the reference board, newer than the firmware that it runs, which ./run puts on the stick so
# that F6 at POST has something to offer.

set(TORVEX_UPDATE_IMAGE ${CMAKE_BINARY_DIR}/update/K3390P130.ROM)
add_custom_command(
    OUTPUT ${TORVEX_UPDATE_IMAGE}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/make_update_image.py --version P1.30 ${TORVEX_UPDATE_IMAGE}
    DEPENDS ${TORVEX_ROOT}/imaging/make_update_image.py
    COMMENT "Making an update image for the reference board")
add_custom_target(update_image ALL DEPENDS ${TORVEX_UPDATE_IMAGE})
