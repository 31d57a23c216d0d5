# The firmware images, compiled by the cross compiler: the driver, setup.efi, the reference board, board.efi, and the
# small images that the emulated tests start. cmake/Image.cmake builds this in a folder of its own below the host's
# build, from the headers and the string package that the host's build generates there.
#
# Differences from the host that bite: `long` is 32 bits here and 64 there (use the types of uefi/Types.h); the
# firmware's stack is small (keep large buffers off it); and a zeroed global takes its size in the image file (put
# large buffers on the pool).

cmake_path(SET TORVEX_HOST_BINARY_DIR NORMALIZE "${TORVEX_HOST_BINARY_DIR}")
set(TORVEX_STRING_PACKAGE ${TORVEX_GENERATED}/strings.hii)
set(TORVEX_SETUP_VOLUME ${TORVEX_HOST_BINARY_DIR}/setup.fv)

add_library(firmware_options INTERFACE)
target_link_libraries(firmware_options INTERFACE torvex_options)
target_compile_options(firmware_options INTERFACE
    # The driver shares the flash chip with the whole firmware: optimised for size, but for the drawing (below).
    -Os -ffunction-sections -fdata-sections -fno-ident
    # The cross compiler's interprocedural register allocation lets a caller keep values in registers that the calling
    # convention lets a callee clobber, once it has seen that its own copy of the callee leaves them alone. Of an
    # inline function the linker keeps one object's copy, compiled apart and free to use other registers, so a value
    # kept so across a call of it is lost (a question's saved value arrived empty this way).
    -fno-ipa-ra
    -fno-exceptions -fno-rtti -fno-threadsafe-statics
    # Interrupts arrive on our stack, and there is no C runtime whose stack probes the compiler could call.
    -mno-red-zone -mno-stack-arg-probe
    # The firmware's stack is small and shared with every callback that interrupts us.
    -Wframe-larger-than=8192
    # Nothing unwinds without exceptions.
    -fno-asynchronous-unwind-tables -fno-unwind-tables
    # There is no errno to set, so a square root is an instruction rather than a call of a C library.
    -fno-math-errno)
target_link_options(firmware_options INTERFACE
    -nostdlib -T ${TORVEX_ROOT}/runtime/Image.ld -Wl,--gc-sections -Wl,--dynamicbase -Wl,--no-insert-timestamp -s)
# The compiler's own helpers for arithmetic that the processor lacks; they need nothing from a C library.
target_link_libraries(firmware_options INTERFACE gcc)

# What both images are made of: the support library, and what a freestanding image lacks (runtime/).
torvex_sources(TORVEX_RUNTIME_SOURCES runtime)
list(FILTER TORVEX_RUNTIME_SOURCES EXCLUDE REGEX "/runtime/(board|freetype)/")
add_library(firmware_support OBJECT ${TORVEX_SUPPORT_SOURCES} ${TORVEX_RUNTIME_SOURCES})
# The compiler would make a call of strlen out of the loop in strlen.
set_source_files_properties(${TORVEX_ROOT}/runtime/MemoryFunctions.cpp PROPERTIES
    COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)
target_link_libraries(firmware_support PUBLIC firmware_options)
target_precompile_headers(firmware_support PRIVATE ${TORVEX_STANDARD_HEADERS})

set(driver_sources ${TORVEX_DRIVER_SOURCES})
list(REMOVE_ITEM driver_sources ${TORVEX_SUPPORT_SOURCES})
add_library(firmware_driver OBJECT ${driver_sources})
target_link_libraries(firmware_driver PUBLIC firmware_options freetype_firmware zlib_firmware)
target_precompile_headers(firmware_driver REUSE_FROM firmware_support)
# A key's redraw spends its time in the drawing: the compositor, the blends, the blur, the image decoders and text.
set(drawing_sources ${driver_sources})
list(FILTER drawing_sources INCLUDE REGEX "/render/")
# The precompiled headers are compiled for size, and a compiler takes them only with the options they had.
set_source_files_properties(${drawing_sources} PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)

# The driver's string package, as the resource of type HII from which the firmware installs its package list.
set(string_resource ${CMAKE_BINARY_DIR}/strings.res.o)
add_custom_command(
    OUTPUT ${string_resource}
    COMMAND ${TORVEX_WINDRES} --include-dir ${TORVEX_GENERATED} --output-format coff
            --input ${TORVEX_ROOT}/runtime/Strings.rc --output ${string_resource}
    DEPENDS ${TORVEX_ROOT}/runtime/Strings.rc ${TORVEX_STRING_PACKAGE}
    COMMENT "Adding the string package to the driver")

# The board carries the firmware volume with the driver in it: the setup.fv of `folder`, as the object `object`.
function(torvex_volume_object object folder)
    add_custom_command(
        OUTPUT ${object}
        COMMAND ${CMAKE_CXX_COMPILER} -c -x assembler -Wa,-I,${folder}
                ${TORVEX_ROOT}/runtime/board/EmbeddedVolume.s -o ${object}
        DEPENDS ${TORVEX_ROOT}/runtime/board/EmbeddedVolume.s ${folder}/setup.fv
        COMMENT "Adding ${folder}/setup.fv to the board")
endfunction()

# And its own volume: the board.fv of `folder`.
function(torvex_board_volume_object object folder)
    add_custom_command(
        OUTPUT ${object}
        COMMAND ${CMAKE_CXX_COMPILER} -c -x assembler -Wa,-I,${folder}
                ${TORVEX_ROOT}/runtime/board/BoardVolume.s -o ${object}
        DEPENDS ${TORVEX_ROOT}/runtime/board/BoardVolume.s ${folder}/board.fv
        COMMENT "Adding ${folder}/board.fv to the board")
endfunction()

set(board_volume_object ${CMAKE_BINARY_DIR}/board.fv.o)
torvex_board_volume_object(${board_volume_object} ${TORVEX_HOST_BINARY_DIR})
set(animated_logo_volume_object ${CMAKE_BINARY_DIR}/animated-logo.fv.o)
torvex_board_volume_object(${animated_logo_volume_object} ${TORVEX_HOST_BINARY_DIR}/animated-logo)

set(volume_object ${CMAKE_BINARY_DIR}/setup.fv.o)
torvex_volume_object(${volume_object} ${TORVEX_HOST_BINARY_DIR})
# For the emulated test of a driver that finds no setup data.
set(volume_without_setup_data_object ${CMAKE_BINARY_DIR}/without-setup-data.fv.o)
torvex_volume_object(${volume_without_setup_data_object} ${TORVEX_HOST_BINARY_DIR}/without-setup-data)

torvex_sources(board_runtime_sources runtime/board)
add_library(firmware_board OBJECT ${TORVEX_BOARD_SOURCES} ${board_runtime_sources})
target_link_libraries(firmware_board PUBLIC firmware_options)
target_precompile_headers(firmware_board REUSE_FROM firmware_support)

# An image that the firmware loads: PE32+ with relocations and no imports, `subsystem` 10 for an application and 11
# for a boot-service driver.
function(torvex_firmware_image name entry subsystem)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE firmware_options)
    target_link_options(${name} PRIVATE -Wl,--subsystem,${subsystem} -Wl,--entry,${entry}
        -Wl,-Map,${CMAKE_BINARY_DIR}/${name}.map)
    set_target_properties(${name} PROPERTIES SUFFIX .efi LINK_DEPENDS ${TORVEX_ROOT}/runtime/Image.ld)
endfunction()

torvex_firmware_image(setup DriverEntry 11
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support> ${string_resource})
target_link_libraries(setup PRIVATE freetype_firmware zlib_firmware)
torvex_firmware_image(board BoardEntry 10
    $<TARGET_OBJECTS:firmware_board> $<TARGET_OBJECTS:firmware_support> ${volume_object} ${board_volume_object})
torvex_firmware_image(board-without-setup-data BoardEntry 10
    $<TARGET_OBJECTS:firmware_board> $<TARGET_OBJECTS:firmware_support> ${volume_without_setup_data_object}
    ${board_volume_object})
# For the emulated test of an animated logo.
torvex_firmware_image(board-animated-logo BoardEntry 10
    $<TARGET_OBJECTS:firmware_board> $<TARGET_OBJECTS:firmware_support> ${volume_object}
    ${animated_logo_volume_object})

# The operating system on the emulated machine's system disk, which shows that the disk was booted.
torvex_firmware_image(os-loader OsLoaderEntry 10 ${TORVEX_ROOT}/board/machine/OsLoader.cpp)
# A boot program that returns to the firmware, for the emulated tests of what comes back after it.
torvex_firmware_image(returning-loader ReturningLoaderEntry 10 ${TORVEX_ROOT}/board/machine/ReturningLoader.cpp)

# Runs the runtime on the real firmware for tests/images, since the hosted tests run on the host's.
torvex_firmware_image(runtime-check RuntimeCheckEntry 10
    ${TORVEX_ROOT}/tests/images/RuntimeCheck.cpp $<TARGET_OBJECTS:firmware_support>)

# Opens the graphical screen on the real firmware for tests/emulated.
torvex_firmware_image(screen-check ScreenCheckEntry 10
    ${TORVEX_ROOT}/tests/emulated/ScreenCheck.cpp $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support>)
target_link_libraries(screen-check PRIVATE freetype_firmware zlib_firmware)

# Opens the setup screen with the theme on the real firmware for tests/emulated, with the build's volume in the image.
torvex_firmware_image(theme-check ThemeCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/ThemeCheck.cpp
    ${TORVEX_ROOT}/runtime/board/EmbeddedVolume.cpp
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support> ${volume_object})
target_link_libraries(theme-check PRIVATE freetype_firmware zlib_firmware)

# Draws the widgets of every screen on the real firmware for tests/emulated, with the build's volume in the image.
torvex_firmware_image(widget-check WidgetCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/WidgetCheck.cpp
    ${TORVEX_ROOT}/runtime/board/EmbeddedVolume.cpp
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support> ${volume_object})
target_link_libraries(widget-check PRIVATE freetype_firmware zlib_firmware)

# Shows the windows, boxes and dialogs on the real firmware for tests/emulated, with the build's volume for the theme
# and the driver's strings.
torvex_firmware_image(dialog-check DialogCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/DialogCheck.cpp
    ${TORVEX_ROOT}/runtime/board/EmbeddedVolume.cpp ${TORVEX_ROOT}/board/services/KeyCodeInput.cpp
    ${TORVEX_ROOT}/board/DebugLog.cpp $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support>
    ${volume_object} ${string_resource})
target_link_libraries(dialog-check PRIVATE freetype_firmware zlib_firmware)

# Shows the board maker's widgets and saves with the file dialog on the real firmware for tests/emulated, with the
# build's volume for the theme, the driver's strings and the board's pointer service.
torvex_firmware_image(tool-widget-check ToolWidgetCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/ToolWidgetCheck.cpp
    ${TORVEX_ROOT}/runtime/board/EmbeddedVolume.cpp ${TORVEX_ROOT}/board/services/KeyCodeInput.cpp
    ${TORVEX_ROOT}/board/services/MousePointer.cpp ${TORVEX_ROOT}/board/DebugLog.cpp $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support>
    ${volume_object} ${string_resource})
target_link_libraries(tool-widget-check PRIVATE freetype_firmware)

# Draws text in every language on the real firmware for tests/emulated, with the build's font package in the image.
set(text_fonts_object ${CMAKE_BINARY_DIR}/text-check-fonts.o)
add_custom_command(
    OUTPUT ${text_fonts_object}
    COMMAND ${CMAKE_CXX_COMPILER} -c -x assembler -Wa,-I,${TORVEX_HOST_BINARY_DIR}
            ${TORVEX_ROOT}/tests/emulated/TextCheckFonts.s -o ${text_fonts_object}
    DEPENDS ${TORVEX_ROOT}/tests/emulated/TextCheckFonts.s ${TORVEX_HOST_BINARY_DIR}/fonts.bin
    COMMENT "Adding the font package to the text check")
torvex_firmware_image(text-check TextCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/TextCheck.cpp
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support> ${text_fonts_object})
target_link_libraries(text-check PRIVATE freetype_firmware zlib_firmware)

# The setup engine against the real firmware's own forms, for tests/emulated.
torvex_firmware_image(forms-check FormsCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/FormsCheck.cpp
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support>)
target_link_libraries(forms-check PRIVATE freetype_firmware zlib_firmware)

# A peer driver's SendForm into setup on the real firmware for tests/emulated, booted as the system disk's loader.
torvex_firmware_image(send-form-check SendFormCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/SendFormCheck.cpp
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support>)
target_link_libraries(send-form-check PRIVATE freetype_firmware zlib_firmware)

# The pointer and the screen capture on the real firmware for tests/emulated, with the board's pointer service.
torvex_firmware_image(pointer-check PointerCheckEntry 10 ${TORVEX_ROOT}/tests/emulated/PointerCheck.cpp
    ${TORVEX_ROOT}/board/services/MousePointer.cpp ${TORVEX_ROOT}/board/DebugLog.cpp
    $<TARGET_OBJECTS:firmware_driver> $<TARGET_OBJECTS:firmware_support>)
target_link_libraries(pointer-check PRIVATE freetype_firmware zlib_firmware)
