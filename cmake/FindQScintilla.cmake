# Finds QScintilla built for Qt 6.
#
#   QScintilla_FOUND         true when the header and the library were found
#   QScintilla_INCLUDE_DIR   the folder that holds Qsci/qsciscintilla.h
#   QScintilla_LIBRARY       the library
#   QScintilla_VERSION       its version, as its header gives it
#   QScintilla_DLL           on Windows: the DLL the program runs with
#   QScintilla::QScintilla   imported target: include folder, the QSCINTILLA_DLL define its
#                            headers need to import the library's symbols, and Qt6::Widgets
#
# Qt6::Widgets has to be found first. When cross-building for Windows it is looked for in the
# prefix of the cross-built Qt (scripts/windows-deps installs it there).

find_path(QScintilla_INCLUDE_DIR
    NAMES Qsci/qsciscintilla.h
    PATH_SUFFIXES qt6 x86_64-linux-gnu/qt6
)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)
if(WIN32)
    # Built with qmake it has no "lib" prefix; built with CMake under MinGW it has.
    find_file(QScintilla_DLL NAMES qscintilla2_qt6.dll libqscintilla2_qt6.dll PATH_SUFFIXES bin)
    set(_qscintilla_dll QScintilla_DLL)
endif()

if(QScintilla_INCLUDE_DIR AND EXISTS "${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h")
    file(STRINGS "${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h" _qscintilla_version
         REGEX "^#define[ \t]+QSCINTILLA_VERSION_STR[ \t]+\"[^\"]*\"")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" QScintilla_VERSION "${_qscintilla_version}")
    unset(_qscintilla_version)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
    REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR ${_qscintilla_dll}
    VERSION_VAR QScintilla_VERSION
)

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
    if(WIN32)
        # A shared target, so that $<TARGET_RUNTIME_DLLS> lists its DLL.
        add_library(QScintilla::QScintilla SHARED IMPORTED)
        set_target_properties(QScintilla::QScintilla PROPERTIES
            IMPORTED_IMPLIB "${QScintilla_LIBRARY}"
            IMPORTED_LOCATION "${QScintilla_DLL}")
    else()
        add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
        set_target_properties(QScintilla::QScintilla PROPERTIES IMPORTED_LOCATION "${QScintilla_LIBRARY}")
    endif()
    set_target_properties(QScintilla::QScintilla PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${QScintilla_INCLUDE_DIR}"
        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
        INTERFACE_LINK_LIBRARIES Qt6::Widgets
    )
endif()

unset(_qscintilla_dll)
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY QScintilla_DLL)
