# FreeType, compiled twice from one source tree: `freetype_hosted` for this machine and `freetype_firmware` for the
# driver's image. Only TrueType outlines and the smooth rasteriser; runtime/freetype holds our configuration, the
# system layer, and the C functions that the firmware lacks.

if(TORVEX_FIRMWARE)
    # The firmware's configuration takes the tree that the host's took.
    load_cache(${TORVEX_HOST_BINARY_DIR} READ_WITH_PREFIX host_ TORVEX_FREETYPE_SOURCE)
    set(freetype "${host_TORVEX_FREETYPE_SOURCE}")
    set(deps ${TORVEX_HOST_BINARY_DIR}/_deps)
else()
    set(TORVEX_FREETYPE_SOURCE "" CACHE PATH
        "A FreeType source tree, used as it is; empty: Debian's source package with our patches, fetched once")
    set(freetype "${TORVEX_FREETYPE_SOURCE}")
    set(deps ${CMAKE_BINARY_DIR}/_deps)
endif()
if(NOT freetype)
    file(GLOB patches CONFIGURE_DEPENDS ${TORVEX_ROOT}/runtime/freetype/patches/*.patch)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVEX_ROOT}/scripts/fetch-freetype ${patches})
    execute_process(
        COMMAND ${TORVEX_ROOT}/scripts/fetch-freetype ${deps}
        OUTPUT_VARIABLE freetype OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS ${freetype}/src/base/ftbase.c)
    message(FATAL_ERROR "${freetype} is no FreeType source tree")
endif()

enable_language(ASM)

set(port ${TORVEX_ROOT}/runtime/freetype)
set(TORVEX_FREETYPE_SOURCES
    ${freetype}/src/base/ftbase.c ${freetype}/src/base/ftbitmap.c ${freetype}/src/base/ftdebug.c
    ${freetype}/src/truetype/truetype.c ${freetype}/src/sfnt/sfnt.c ${freetype}/src/smooth/smooth.c ${port}/System.c)
set(TORVEX_FREESTANDING_SOURCES ${port}/Freestanding.cpp ${port}/Jump.S)
set(TORVEX_FREETYPE_INCLUDES ${port} ${freetype}/include)
set(TORVEX_FREETYPE_DEFINITIONS "FT_CONFIG_OPTIONS_H=<ftoption.h>" "FT_CONFIG_MODULES_H=<ftmodule.h>")

if(NOT TORVEX_FIRMWARE)
    # Hosted, FreeType keeps the host's C library; the freestanding functions are compiled beside it for their tests.
    add_library(freetype_hosted STATIC ${TORVEX_FREETYPE_SOURCES} ${TORVEX_FREESTANDING_SOURCES})
    target_link_libraries(freetype_hosted PRIVATE hosted_options)
    target_include_directories(freetype_hosted SYSTEM PUBLIC ${TORVEX_FREETYPE_INCLUDES})
    target_compile_definitions(freetype_hosted PUBLIC ${TORVEX_FREETYPE_DEFINITIONS} PRIVATE FT2_BUILD_LIBRARY)
    # The library's module tables hold functions of their own argument types, called through generic pointers; and
    # after a failed allocation it offsets the null pointer of an empty zone by zero, which it never dereferences.
    set_source_files_properties(${TORVEX_FREETYPE_SOURCES} PROPERTIES COMPILE_OPTIONS
        "-w;-fno-sanitize=function,pointer-overflow")
    return()
endif()

# For the firmware: freestanding, with our own standard library header. The optimiser must not turn loops into calls
# of C functions that no image has.
add_library(freetype_firmware STATIC ${TORVEX_FREETYPE_SOURCES} ${TORVEX_FREESTANDING_SOURCES})
target_include_directories(freetype_firmware SYSTEM PUBLIC ${TORVEX_FREETYPE_INCLUDES})
target_include_directories(freetype_firmware PRIVATE ${TORVEX_ROOT})
target_compile_definitions(freetype_firmware
    PUBLIC ${TORVEX_FREETYPE_DEFINITIONS} "FT_CONFIG_STANDARD_LIBRARY_H=<ftstdlib.h>" PRIVATE FT2_BUILD_LIBRARY)
target_compile_options(freetype_firmware PRIVATE
    -O2 -ffreestanding -ffunction-sections -fdata-sections -fno-stack-protector -fno-tree-loop-distribute-patterns
    -mno-red-zone -mno-stack-arg-probe -fno-asynchronous-unwind-tables -fno-unwind-tables
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -Wall -Wextra -Werror>)
set_source_files_properties(${TORVEX_FREETYPE_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
