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
