# The compiled setup data of our own forms, which the volume puts into a freeform section of the driver's file.

set(TORVEX_SETUP_DATA_SOURCE ${TORVEX_ROOT}/assets/setup/SetupData.toml)
set(TORVEX_SETUP_DATA ${CMAKE_BINARY_DIR}/setup-data.bin)

add_custom_command(
    OUTPUT ${TORVEX_SETUP_DATA}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_setup_data.py ${TORVEX_SETUP_DATA_SOURCE} ${TORVEX_SETUP_DATA}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_setup_data.py ${TORVEX_ROOT}/imaging/build_files.py ${TORVEX_SETUP_DATA_SOURCE}
    COMMENT "Packing the setup data")
add_custom_target(setup_data ALL DEPENDS ${TORVEX_SETUP_DATA})
