#pragma once

#include <filesystem>
#include <string>

namespace vexlor {

// The words for a path that is there but is neither a regular file nor a folder, to follow its
// name: "is not a regular file (a named pipe)", "(a device)", "(a socket)". Such a path is
// never opened for reading: the open of a pipe waits for a writer, and a device may never end.
std::string notRegularFileText(std::filesystem::file_type type);

#ifndef _WIN32
// The kind of file a stat() mode says.
std::filesystem::file_type fileTypeOfMode(unsigned mode);
#endif

} // namespace vexlor
