# The font package: the fonts of assets/fonts, subset to what the string sources and the board's form texts need,
# for a raw firmware file.

# TORVEX_FONT_FOLDER and TORVEX_FONT_LIST are set with the string package, which takes the console's glyphs from them.
set(TORVEX_FONT_PACKAGE ${CMAKE_BINARY_DIR}/fonts.bin)

add_custom_command(
    OUTPUT ${TORVEX_FONT_PACKAGE}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_fonts.py --list ${TORVEX_FONT_LIST}
            --font-folder ${TORVEX_FONT_FOLDER} --depfile ${TORVEX_FONT_PACKAGE}.d ${TORVEX_FONT_PACKAGE}
            ${TORVEX_STRING_SOURCES} ${TORVEX_BOARD_TEXTS}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_fonts.py ${TORVEX_ROOT}/imaging/build_files.py ${TORVEX_FONT_LIST}
            ${TORVEX_STRING_SOURCES} ${TORVEX_BOARD_TEXTS}
    DEPFILE ${TORVEX_FONT_PACKAGE}.d
    COMMENT "Packing the fonts")
add_custom_target(font_package ALL DEPENDS ${TORVEX_FONT_PACKAGE})
