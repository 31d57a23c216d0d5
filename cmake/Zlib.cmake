# zlib, compiled twice from one source tree: `zlib_hosted` for this machine and `zlib_firmware` for the driver's
# image. The driver only inflates; the hosted library also deflates, so that tests can pack what the driver unpacks.
# Both are built without zlib's own use of the C library (Z_SOLO): memory comes from the caller's functions.

if(TORVEX_FIRMWARE)
    # The firmware's configuration takes the tree that the host's took.
    load_cache(${TORVEX_HOST_BINARY_DIR} READ_WITH_PREFIX host_ TORVEX_ZLIB_SOURCE)
    set(zlib "${host_TORVEX_ZLIB_SOURCE}")
else()
    set(TORVEX_ZLIB_SOURCE "" CACHE PATH "A zlib source tree, used as it is; empty: Debian's source package, fetched once")
    set(zlib "${TORVEX_ZLIB_SOURCE}")
    if(NOT zlib)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVEX_ROOT}/scripts/fetch-zlib)
        execute_process(
            COMMAND ${TORVEX_ROOT}/scripts/fetch-zlib ${CMAKE_BINARY_DIR}/_deps
            OUTPUT_VARIABLE zlib OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(TORVEX_ZLIB_SOURCE "${zlib}" CACHE PATH "" FORCE)
    endif()
endif()
if(NOT EXISTS ${zlib}/inflate.c)
    message(FATAL_ERROR "${zlib} is no zlib source tree")
endif()

set(TORVEX_ZLIB_INFLATE_SOURCES
    ${zlib}/inflate.c ${zlib}/inftrees.c ${zlib}/inffast.c ${zlib}/adler32.c ${zlib}/crc32.c ${zlib}/zutil.c)

if(NOT TORVEX_FIRMWARE)
    add_library(zlib_hosted STATIC ${TORVEX_ZLIB_INFLATE_SOURCES} ${zlib}/deflate.c ${zlib}/trees.c)
    target_link_libraries(zlib_hosted PRIVATE hosted_options)
    target_include_directories(zlib_hosted SYSTEM PUBLIC ${zlib})
    target_compile_definitions(zlib_hosted PUBLIC Z_SOLO)
    set_source_files_properties(${TORVEX_ZLIB_INFLATE_SOURCES} ${zlib}/deflate.c ${zlib}/trees.c
        PROPERTIES COMPILE_OPTIONS -w)
    return()
endif()

# For the firmware: freestanding. The optimiser must not turn loops into calls of C functions that no image has.
add_library(zlib_firmware STATIC ${TORVEX_ZLIB_INFLATE_SOURCES})
target_include_directories(zlib_firmware SYSTEM PUBLIC ${zlib})
target_compile_definitions(zlib_firmware PUBLIC Z_SOLO)
target_compile_options(zlib_firmware PRIVATE
    -O2 -w -ffreestanding -ffunction-sections -fdata-sections -fno-stack-protector -fno-tree-loop-distribute-patterns
    -mno-red-zone -mno-stack-arg-probe -fno-asynchronous-unwind-tables -fno-unwind-tables)
