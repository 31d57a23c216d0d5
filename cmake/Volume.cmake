# build/setup.fv, the firmware volume that assets/volume.toml lists: the driver's file with its setup data, then
# fonts and theme files. The inputs that this build makes are named here with their targets; the packer tells the
# build tool about every other file that it reads.

set(TORVEX_SETUP_VOLUME ${CMAKE_BINARY_DIR}/setup.fv)
set(manifest ${TORVEX_ROOT}/assets/volume.toml)

add_custom_command(
    OUTPUT ${TORVEX_SETUP_VOLUME}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_volume.py --manifest ${manifest} --source-folder ${TORVEX_ROOT}
            --build-folder ${CMAKE_BINARY_DIR} --depfile ${TORVEX_SETUP_VOLUME}.d ${TORVEX_SETUP_VOLUME}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_volume.py ${TORVEX_ROOT}/imaging/build_files.py ${manifest}
            ${TORVEX_DRIVER_IMAGE} ${TORVEX_SETUP_DATA} ${TORVEX_FONT_PACKAGE} ${TORVEX_THEME_FILES}
    DEPFILE ${TORVEX_SETUP_VOLUME}.d
    COMMENT "Packing the firmware volume")
add_custom_target(setup_volume ALL DEPENDS ${TORVEX_SETUP_VOLUME})
add_dependencies(setup_volume driver_image setup_data font_package theme)

# The same driver without its setup data, for the board image that shows on the real firmware what such a driver
# leaves behind. It is named setup.fv in a folder of its own, which is where the board's image looks for its volume.
set(TORVEX_VOLUME_WITHOUT_SETUP_DATA ${CMAKE_BINARY_DIR}/without-setup-data/setup.fv)
set(manifest ${TORVEX_ROOT}/tests/emulated/volumes/without-setup-data.toml)
add_custom_command(
    OUTPUT ${TORVEX_VOLUME_WITHOUT_SETUP_DATA}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_volume.py --manifest ${manifest} --source-folder ${TORVEX_ROOT}
            --build-folder ${CMAKE_BINARY_DIR} --depfile ${TORVEX_VOLUME_WITHOUT_SETUP_DATA}.d
            ${TORVEX_VOLUME_WITHOUT_SETUP_DATA}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_volume.py ${TORVEX_ROOT}/imaging/build_files.py ${manifest}
            ${TORVEX_DRIVER_IMAGE}
    DEPFILE ${TORVEX_VOLUME_WITHOUT_SETUP_DATA}.d
    COMMENT "Packing the firmware volume without setup data")
add_custom_target(volume_without_setup_data ALL DEPENDS ${TORVEX_VOLUME_WITHOUT_SETUP_DATA})
add_dependencies(volume_without_setup_data driver_image)

# The reference board's own volume, build/board.fv: its logo and sign-on record, made from board/data. A second one
# with an animated logo, in a folder of its own, is for the board image of the emulated test of such a logo.
set(TORVEX_BOARD_DATA ${CMAKE_BINARY_DIR}/board-data)
set(board_data_files ${TORVEX_BOARD_DATA}/post-logo.png ${TORVEX_BOARD_DATA}/logo-corner.png
    ${TORVEX_BOARD_DATA}/post-logo.gif ${TORVEX_BOARD_DATA}/sign-on.bin ${TORVEX_BOARD_DATA}/slot-table.bin)
add_custom_command(
    OUTPUT ${board_data_files}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/render_board_data.py --source ${TORVEX_ROOT}/board/data
            --output ${TORVEX_BOARD_DATA}
    DEPENDS ${TORVEX_ROOT}/imaging/render_board_data.py ${TORVEX_ROOT}/imaging/build_files.py
            ${TORVEX_ROOT}/board/data/post-logo.svg ${TORVEX_ROOT}/board/data/logo-corner.svg
    COMMENT "Drawing the board's logo")

function(torvex_board_volume target volume manifest)
    add_custom_command(
        OUTPUT ${volume}
        COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_volume.py --manifest ${manifest}
                --source-folder ${TORVEX_ROOT} --build-folder ${CMAKE_BINARY_DIR} --depfile ${volume}.d ${volume}
        DEPENDS ${TORVEX_ROOT}/imaging/pack_volume.py ${TORVEX_ROOT}/imaging/build_files.py ${manifest}
                ${board_data_files}
        DEPFILE ${volume}.d
        COMMENT "Packing the board's volume ${volume}")
    add_custom_target(${target} ALL DEPENDS ${volume})
endfunction()

set(TORVEX_BOARD_VOLUME ${CMAKE_BINARY_DIR}/board.fv)
torvex_board_volume(board_volume ${TORVEX_BOARD_VOLUME} ${TORVEX_ROOT}/board/data/volume.toml)
torvex_board_volume(board_volume_animated_logo ${CMAKE_BINARY_DIR}/animated-logo/board.fv
    ${TORVEX_ROOT}/tests/emulated/volumes/animated-logo.toml)
