# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEXLOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEXLOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXLOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXLOR_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the target's root (and from the prefixes given
# with CMAKE_PREFIX_PATH, such as a cross-built Qt); programs always from the build machine.
# A root-path search re-roots every other prefix under the target's root, so the prefixes are
# roots too; else find_package() never sees a Qt built for the target.
set(CMAKE_FIND_ROOT_PATH /usr/${VEXLOR_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime goes into each executable, DLL and plugin (a module, such as Qt's platform
# plugins): no libstdc++ or libgcc DLL to ship beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
