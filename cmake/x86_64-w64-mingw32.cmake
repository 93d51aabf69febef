# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the
# posix-threads variant, which std::thread needs); the programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Every program is linked statically (libstdc++, libgcc, winpthread), so an
# .exe needs no MinGW DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Under wine, with a prefix of its own in the build tree, quiet, and without
# the Mono and Gecko installers (a console program needs neither, nor a
# display). What the tests meet does not depend on the machine: no sound
# driver (the tone runs on the silent timer) and no print system (wine would
# take the machine's CUPS printers).
set(VORNELLUMBRIK_WINE_ENVIRONMENT
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml,winealsa.drv,winepulse.drv= CUPS_SERVER=/nonexistent/cups.sock)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${VORNELLUMBRIK_WINE_ENVIRONMENT} wine)
