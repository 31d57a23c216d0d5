# The theme's images, rendered from the drawings of assets/theme at the sizes of its manifest, with the GUIDs that
# render/layout/ThemeImages.h gives them; the volume's manifest includes the list of their files.

file(GLOB theme_drawings CONFIGURE_DEPENDS ${TORVEX_ROOT}/assets/theme/*.svg ${TORVEX_ROOT}/assets/theme/*.toml)
set(theme_manifest ${TORVEX_ROOT}/assets/theme/theme.toml)
set(TORVEX_THEME_FILES ${CMAKE_BINARY_DIR}/theme/files.toml)
set(TORVEX_THEME_IMAGE_LIST ${TORVEX_GENERATED}/ThemeImageList.h)

add_custom_command(
    OUTPUT ${TORVEX_THEME_FILES} ${TORVEX_THEME_IMAGE_LIST}
    COMMAND ${TORVEX_PYTHON} ${TORVEX_ROOT}/imaging/render_theme.py --manifest ${theme_manifest}
            --guids ${TORVEX_ROOT}/render/layout/ThemeImages.h --qr-address ${TORVEX_SUPPORT_ADDRESS}
            --build-folder ${CMAKE_BINARY_DIR} --volume-files ${TORVEX_THEME_FILES}
            --image-list ${TORVEX_THEME_IMAGE_LIST} --contact-sheets ${CMAKE_BINARY_DIR}/theme
    DEPENDS ${TORVEX_ROOT}/imaging/render_theme.py ${TORVEX_ROOT}/imaging/build_files.py ${theme_manifest}
            ${theme_drawings} ${TORVEX_ROOT}/render/layout/ThemeImages.h
    COMMENT "Rendering the theme")
add_custom_target(theme DEPENDS ${TORVEX_THEME_FILES} ${TORVEX_THEME_IMAGE_LIST})
