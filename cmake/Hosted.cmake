# The driver compiled for this machine, to run on the hosted firmware.

add_library(hosted_options INTERFACE)
target_link_libraries(hosted_options INTERFACE torvex_options)
target_link_options(hosted_options INTERFACE -fuse-ld=lld)
if(TORVEX_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all)
    target_compile_options(hosted_options INTERFACE -O1 -gline-tables-only -fno-omit-frame-pointer ${sanitizers})
    target_compile_definitions(hosted_options INTERFACE _GLIBCXX_ASSERTIONS)
    target_link_options(hosted_options INTERFACE ${sanitizers})
else()
    target_compile_options(hosted_options INTERFACE -O2 -gline-tables-only)
endif()

# Below the Hardware interface, the hosted machine's devices take the place of the real instructions.
add_library(driver_objects OBJECT ${TORVEX_DRIVER_SOURCES} ${TORVEX_ROOT}/runtime/Hardware.cpp
    ${TORVEX_ROOT}/tests/firmware/MachineHardware.cpp)
target_link_libraries(driver_objects PUBLIC hosted_options freetype_hosted zlib_hosted)
target_compile_options(driver_objects PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-c++-static-destructors
    # Nothing runs static constructors in the firmware: global state is constant-initialised.
    -Wglobal-constructors)
target_precompile_headers(driver_objects PRIVATE ${TORVEX_STANDARD_HEADERS})
set_target_properties(driver_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_dependencies(driver_objects generated_headers)

# The reference board, which Machine::Boot() starts in the hosted tests.
add_library(board_objects OBJECT ${TORVEX_BOARD_SOURCES})
target_link_libraries(board_objects PUBLIC hosted_options)
target_compile_options(board_objects PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-c++-static-destructors -Wglobal-constructors)
target_precompile_headers(board_objects REUSE_FROM driver_objects)
set_target_properties(board_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_dependencies(board_objects generated_headers)
