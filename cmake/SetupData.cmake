# The compiled setup data of our own forms, which the volume puts into a freeform section of the driver's file. The
# board's forms are parsed by the engine's own parser, on the hosted firmware, and the packer lays the records out
# with the variables, special controls and form sets of the source.

set(TORVEX_SETUP_DATA_SOURCE ${TORVEX_ROOT}/assets/setup/SetupData.toml)
set(TORVEX_SETUP_DATA ${CMAKE_BINARY_DIR}/setup-data.bin)
set(TORVEX_COMPILED_FORMS ${CMAKE_BINARY_DIR}/compiled-forms.json)

find_package(GTest REQUIRED)
torvex_sources(TORVEX_FORMS_COMPILER_FIRMWARE tests/firmware)
list(FILTER TORVEX_FORMS_COMPILER_FIRMWARE EXCLUDE REGEX "/MachineHardware.cpp$")
add_executable(compile_forms ${TORVEX_ROOT}/imaging/forms/CompileForms.cpp ${TORVEX_FORMS_COMPILER_FIRMWARE})
target_link_libraries(compile_forms PRIVATE driver_objects board_objects GTest::gtest)
target_precompile_headers(compile_forms PRIVATE ${TORVEX_STANDARD_HEADERS} <gtest/gtest.h>)
# The compiler never boots the board, so it reads no volume and no string package.
target_compile_definitions(compile_forms PRIVATE TORVEX_SETUP_VOLUME_PATH="" TORVEX_BOARD_VOLUME_PATH=""
    TORVEX_STRING_PACKAGE_PATH="")

add_custom_command(
    OUTPUT ${TORVEX_COMPILED_FORMS}
    COMMAND compile_forms ${TORVEX_COMPILED_FORMS}
    DEPENDS compile_forms
    COMMENT "Compiling the board's forms")
add_custom_command(
    OUTPUT ${TORVEX_SETUP_DATA}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_setup_data.py ${TORVEX_SETUP_DATA_SOURCE} ${TORVEX_SETUP_DATA}
        --forms ${TORVEX_COMPILED_FORMS}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_setup_data.py ${TORVEX_ROOT}/imaging/build_files.py ${TORVEX_SETUP_DATA_SOURCE}
        ${TORVEX_COMPILED_FORMS}
    COMMENT "Packing the setup data")
add_custom_target(setup_data ALL DEPENDS ${TORVEX_SETUP_DATA})
