# The driver's string package, and the headers that name its ids.

file(GLOB TORVEX_STRING_SOURCES CONFIGURE_DEPENDS ${TORVEX_ROOT}/assets/strings/*.toml)
set(TORVEX_STRING_PACKAGE ${TORVEX_GENERATED}/strings.hii)
list(TRANSFORM TORVEX_STRING_SOURCES REPLACE ".*/(.*)\\.toml" "${TORVEX_GENERATED}/strings/\\1.h" OUTPUT_VARIABLE headers)

add_custom_command(
    OUTPUT ${TORVEX_STRING_PACKAGE}
    BYPRODUCTS ${headers}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/pack_strings.py
            --package-list ${TORVEX_STRING_PACKAGE} --headers ${TORVEX_GENERATED}/strings ${TORVEX_STRING_SOURCES}
    DEPENDS ${TORVEX_ROOT}/imaging/pack_strings.py ${TORVEX_STRING_SOURCES}
    COMMENT "Packing strings")
add_custom_target(strings DEPENDS ${TORVEX_STRING_PACKAGE})
add_dependencies(generated_headers strings)
