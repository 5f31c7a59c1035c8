/*
 * Words a file type for an error message and, outside Windows, derives that same type from a raw
 * stat mode.
 */
#include "filekind.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vexlor {

std::string notRegularFileText(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
    case file_type::fifo: return "is not a regular file (a named pipe)";
    case file_type::character:
    case file_type::block: return "is not a regular file (a device)";
    case file_type::socket: return "is not a regular file (a socket)";
    // Regular files, folders and unknown types land here too, so the caller must rule out the
    // first two beforehand.
    default: return "is not a regular file";
    }
}

#ifndef _WIN32
std::filesystem::file_type fileTypeOfMode(unsigned mode) {
    using std::filesystem::file_type;
    const auto m = static_cast<mode_t>(mode);
    // The macros compare just the file type bits, so permissions don't matter: 0100644 and 0100600
    // both give regular.
    return S_ISREG(m)  ? file_type::regular
         : S_ISDIR(m)  ? file_type::directory
         : S_ISFIFO(m) ? file_type::fifo
         : S_ISCHR(m)  ? file_type::character
         : S_ISBLK(m)  ? file_type::block
         : S_ISSOCK(m) ? file_type::socket
         : S_ISLNK(m)  ? file_type::symlink
                       : file_type::unknown;
}
#endif

} // namespace vexlor
