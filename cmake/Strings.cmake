# The driver's string package, and the headers that name its ids.

file(GLOB TORVEX_STRING_SOURCES CONFIGURE_DEPENDS ${TORVEX_ROOT}/assets/strings/*.toml)
set(TORVEX_STRING_PACKAGE ${TORVEX_GENERATED}/strings.hii)
list(TRANSFORM TORVEX_STRING_SOURCES REPLACE ".*/(.*)\\.toml" "${TORVEX_GENERATED}/strings/\\1.h" OUTPUT_VARIABLE headers)

# The package carries the text console's glyphs too, drawn from fonts of the font list.
set(TORVEX_FONT_FOLDER /usr/share/fonts CACHE PATH "Where the Debian font packages put their files")
set(TORVEX_FONT_LIST ${TORVEX_ROOT}/assets/fonts/fonts.toml)

add_custom_command(
    OUTPUT ${TORVEX_STRING_PACKAGE}
    BYPRODUCTS ${headers}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_strings.py
            --package-list ${TORVEX_STRING_PACKAGE} --headers ${TORVEX_GENERATED}/strings
            --font-list ${TORVEX_FONT_LIST} --font-folder ${TORVEX_FONT_FOLDER} ${TORVEX_STRING_SOURCES}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_strings.py ${TORVEX_STRING_SOURCES} ${TORVEX_FONT_LIST}
    COMMENT "Packing strings")
add_custom_target(strings DEPENDS ${TORVEX_STRING_PACKAGE})
add_dependencies(generated_headers strings)

# The texts of the reference board's forms in every language of setup, for the board's own string packages.
set(TORVEX_BOARD_TEXTS ${TORVEX_ROOT}/assets/strings/board/Forms.toml)
add_custom_command(
    OUTPUT ${TORVEX_GENERATED}/board/FormTexts.h
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_board_texts.py ${TORVEX_BOARD_TEXTS}
            ${TORVEX_GENERATED}/board/FormTexts.h
    DEPENDS ${TORVEX_ROOT}/imaging/pack_board_texts.py ${TORVEX_ROOT}/imaging/pack_strings.py ${TORVEX_BOARD_TEXTS}
    COMMENT "Packing the board's form texts")
add_custom_target(board_texts DEPENDS ${TORVEX_GENERATED}/board/FormTexts.h)
add_dependencies(generated_headers board_texts)
