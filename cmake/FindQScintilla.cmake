# Finds QScintilla built for Qt 6.
#
#   QScintilla_FOUND         true when the header and the library were found
#   QScintilla_INCLUDE_DIR   the folder that holds Qsci/qsciscintilla.h
#   QScintilla_LIBRARY       the library
#   QScintilla_VERSION       its version, as its header gives it
#   QScintilla::QScintilla   imported target: include folder, the QSCINTILLA_DLL define its
#                            headers need to import the library's symbols, and Qt6::Widgets
#
# Qt6::Widgets has to be found first.

find_path(QScintilla_INCLUDE_DIR
    NAMES Qsci/qsciscintilla.h
    PATH_SUFFIXES qt6 x86_64-linux-gnu/qt6
)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)

if(QScintilla_INCLUDE_DIR AND EXISTS "${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h")
    file(STRINGS "${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h" _qscintilla_version
         REGEX "^#define[ \t]+QSCINTILLA_VERSION_STR[ \t]+\"[^\"]*\"")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" QScintilla_VERSION "${_qscintilla_version}")
    unset(_qscintilla_version)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
    REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR
    VERSION_VAR QScintilla_VERSION
)

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
    add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
    set_target_properties(QScintilla::QScintilla PROPERTIES
        IMPORTED_LOCATION "${QScintilla_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${QScintilla_INCLUDE_DIR}"
        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
        INTERFACE_LINK_LIBRARIES Qt6::Widgets
    )
endif()

mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)
