# How all of our C++ is compiled, for the firmware and for the host alike.

set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH TORVEX_ROOT)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

add_library(torvex_options INTERFACE)
target_include_directories(torvex_options INTERFACE ${TORVEX_ROOT} ${TORVEX_ROOT}/include ${TORVEX_GENERATED})
target_compile_options(torvex_options INTERFACE
    -Wall -Wextra -Werror -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    -Wno-missing-field-initializers  # Tables name only the fields that are not zero.
    "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")

# Most of a file's compile time would go into these.
set(TORVEX_STANDARD_HEADERS
    <algorithm> <array> <atomic> <bit> <cstring> <expected> <functional> <map> <memory> <numeric> <optional> <ranges>
    <span> <string> <string_view> <utility> <variant> <vector>)

# Every .cpp below the given folders. Adding a file needs no change to the build.
function(torvex_sources result)
    list(TRANSFORM ARGN REPLACE ".+" "${TORVEX_ROOT}/\\0/*.cpp")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# The forms builder is here too: the board writes its forms with it.
torvex_sources(TORVEX_SUPPORT_SOURCES core/support core/forms/builder)
torvex_sources(TORVEX_DRIVER_SOURCES core render ui post easymode tools update)
torvex_sources(TORVEX_BOARD_SOURCES board)
# The emulated machine's own programs are images of their own.
list(FILTER TORVEX_BOARD_SOURCES EXCLUDE REGEX "/board/machine/")
