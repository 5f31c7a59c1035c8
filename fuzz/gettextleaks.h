#pragma once

// For the fuzz targets that read PO files, in their one source file each: gettext's library keeps
// allocations of its own past po_file_free, as the test suite's suppressions say; every handle it
// gives is freed.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgettextpo.so\n";
}
