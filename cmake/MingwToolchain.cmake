# The cross compiler of the firmware images. They run on no operating system: the UEFI firmware is all there is.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(TORVEX_WINDRES x86_64-w64-mingw32-windres)

# Nothing links without our own runtime, so the compiler checks stop at an object.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
