# The firmware images: build/setup.efi, the driver, build/board.efi, the reference board, and the small images that
# the emulated tests start. The cross compiler builds them in build/firmware, a second configuration of this tree
# (cmake/Firmware.cmake), from the headers and the string package generated here; the images are copied up when they
# change.

set(TORVEX_FIRMWARE_BUILD ${CMAKE_BINARY_DIR}/firmware)
set(TORVEX_DRIVER_IMAGE ${CMAKE_BINARY_DIR}/setup.efi)
set(TORVEX_BOARD_IMAGE ${CMAKE_BINARY_DIR}/board.efi)

# Configured once; after that its own build notices changes to the tree, as this one does.
add_custom_command(
    OUTPUT ${TORVEX_FIRMWARE_BUILD}/build.ninja
    COMMAND ${CMAKE_COMMAND} -S ${TORVEX_ROOT} -B ${TORVEX_FIRMWARE_BUILD} -G Ninja
            -DCMAKE_TOOLCHAIN_FILE=${TORVEX_ROOT}/cmake/MingwToolchain.cmake
            -DTORVEX_FIRMWARE=ON -DTORVEX_HOST_BINARY_DIR=${CMAKE_BINARY_DIR}
    DEPENDS ${TORVEX_ROOT}/cmake/MingwToolchain.cmake
    COMMENT "Configuring the firmware build")

# Builds one image in build/firmware. `copy_if_different` keeps the copy's time when the image is the same, so that
# what depends on it is not made again.
function(torvex_image target name)
    cmake_parse_arguments(PARSE_ARGV 2 image "" "" "DEPENDS")
    add_custom_target(${target} ALL
        COMMAND ${CMAKE_COMMAND} --build ${TORVEX_FIRMWARE_BUILD} --target ${name}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TORVEX_FIRMWARE_BUILD}/${name}.efi ${CMAKE_BINARY_DIR}/${name}.efi
        BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.efi
        DEPENDS ${TORVEX_FIRMWARE_BUILD}/build.ninja ${image_DEPENDS}
        USES_TERMINAL
        COMMENT "Building ${name}.efi")
    add_dependencies(${target} generated_headers)
endfunction()

torvex_image(driver_image setup)
torvex_image(os_loader_image os-loader)
# Built in the same folder as the driver, so never at the same time.
add_dependencies(os_loader_image driver_image)
torvex_image(returning_loader_image returning-loader)
add_dependencies(returning_loader_image os_loader_image)

# The board carries setup.fv (cmake/Volume.cmake), which holds the driver.
torvex_image(board_image board DEPENDS ${CMAKE_BINARY_DIR}/setup.fv ${CMAKE_BINARY_DIR}/board.fv)
add_dependencies(board_image setup_volume board_volume os_loader_image returning_loader_image)

# The same board with a volume whose driver has no setup data, for tests/emulated.
torvex_image(board_without_setup_data_image board-without-setup-data
    DEPENDS ${CMAKE_BINARY_DIR}/without-setup-data/setup.fv ${CMAKE_BINARY_DIR}/board.fv)
add_dependencies(board_without_setup_data_image volume_without_setup_data board_image)

# The same board with an animated logo, for tests/emulated.
torvex_image(board_animated_logo_image board-animated-logo
    DEPENDS ${CMAKE_BINARY_DIR}/setup.fv ${CMAKE_BINARY_DIR}/animated-logo/board.fv)
add_dependencies(board_animated_logo_image board_volume_animated_logo board_without_setup_data_image)

# The images' runtime on the real firmware, for tests/images.
torvex_image(runtime_check_image runtime-check)
add_dependencies(runtime_check_image driver_image)

# The graphical screen on the real firmware, for tests/emulated.
torvex_image(screen_check_image screen-check)
add_dependencies(screen_check_image runtime_check_image)

# Text in every language on the real firmware, for tests/emulated.
torvex_image(text_check_image text-check DEPENDS ${TORVEX_FONT_PACKAGE})
add_dependencies(text_check_image screen_check_image font_package)

# The pointer and the screen capture on the real firmware, for tests/emulated.
torvex_image(pointer_check_image pointer-check)
add_dependencies(pointer_check_image text_check_image)

# The setup engine against the real firmware's own forms, for tests/emulated.
torvex_image(forms_check_image forms-check)
add_dependencies(forms_check_image pointer_check_image)

# The theme on the real firmware's screen, for tests/emulated.
torvex_image(theme_check_image theme-check DEPENDS ${CMAKE_BINARY_DIR}/setup.fv)
add_dependencies(theme_check_image setup_volume board_image forms_check_image)

# The widgets of every screen on the real firmware, for tests/emulated.
torvex_image(widget_check_image widget-check DEPENDS ${CMAKE_BINARY_DIR}/setup.fv)
add_dependencies(widget_check_image setup_volume theme_check_image)

# The windows, boxes and dialogs on the real firmware, for tests/emulated.
torvex_image(dialog_check_image dialog-check DEPENDS ${CMAKE_BINARY_DIR}/setup.fv)
add_dependencies(dialog_check_image widget_check_image)

# The board maker's widgets and the file dialog on the real firmware, for tests/emulated.
torvex_image(tool_widget_check_image tool-widget-check DEPENDS ${CMAKE_BINARY_DIR}/setup.fv)
add_dependencies(tool_widget_check_image dialog_check_image)

# A peer driver's SendForm into setup on the real firmware, for tests/emulated.
torvex_image(send_form_check_image send-form-check)
add_dependencies(send_form_check_image tool_widget_check_image)
