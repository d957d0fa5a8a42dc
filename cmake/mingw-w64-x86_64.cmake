# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix threads variant, whose
# libstdc++ has std::thread and std::mutex). RAVIVOZU_WINDOWS_DEPS names the prefix that the
# cross-built libraries (SDL2, GoogleTest) are installed in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Try-compiles read this file again: the prefix has to reach them too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAVIVOZU_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${RAVIVOZU_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the cross-built libraries: the build machine's .pc files describe
# Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${RAVIVOZU_WINDOWS_DEPS}/lib/pkgconfig:/usr/${triplet}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No DLL of the compiler's beside the programs: its runtime libraries are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
