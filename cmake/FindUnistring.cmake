# Finds libunistring: its line breaking (unilbrk.h) and character widths (uniwidth.h), which the
# PO writer wraps long strings with.
#
#   Unistring_FOUND         true when the headers and the library were found
#   Unistring_INCLUDE_DIR   the folder that holds unilbrk.h and uniwidth.h
#   Unistring_LIBRARY       the library
#   Unistring_VERSION       its version, as its header gives it
#   Unistring::Unistring    imported target: include folder and library
#
# When cross-building for Windows it is looked for in the prefix scripts/windows-deps installs
# the static library into.

find_path(Unistring_INCLUDE_DIR NAMES unilbrk.h uniwidth.h)
find_library(Unistring_LIBRARY NAMES unistring libunistring)

# unistring/version.h gives it as 0xMMmmss (1.0 is 0x010000).
if(Unistring_INCLUDE_DIR AND EXISTS "${Unistring_INCLUDE_DIR}/unistring/version.h")
    file(STRINGS "${Unistring_INCLUDE_DIR}/unistring/version.h" _unistring_version
         REGEX "^#define[ \t]+_LIBUNISTRING_VERSION[ \t]+0x[0-9A-Fa-f]+")
    if(_unistring_version MATCHES "0x([0-9A-Fa-f]+)([0-9A-Fa-f][0-9A-Fa-f])([0-9A-Fa-f][0-9A-Fa-f])$")
        math(EXPR _unistring_major "0x${CMAKE_MATCH_1}")
        math(EXPR _unistring_minor "0x${CMAKE_MATCH_2}")
        math(EXPR _unistring_patch "0x${CMAKE_MATCH_3}")
        set(Unistring_VERSION "${_unistring_major}.${_unistring_minor}.${_unistring_patch}")
    endif()
    unset(_unistring_version)
    unset(_unistring_major)
    unset(_unistring_minor)
    unset(_unistring_patch)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Unistring
    REQUIRED_VARS Unistring_LIBRARY Unistring_INCLUDE_DIR
    VERSION_VAR Unistring_VERSION
)

if(Unistring_FOUND AND NOT TARGET Unistring::Unistring)
    add_library(Unistring::Unistring UNKNOWN IMPORTED)
    set_target_properties(Unistring::Unistring PROPERTIES
        IMPORTED_LOCATION "${Unistring_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${Unistring_INCLUDE_DIR}"
    )
endif()

mark_as_advanced(Unistring_INCLUDE_DIR Unistring_LIBRARY)
