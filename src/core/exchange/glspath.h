#pragma once

#include <string>
#include <string_view>

namespace vexlor {

// The GLS file that belongs to a script: beside it, the extension of its file name replaced by
// ".gls", or ".gls" added when the file name has none. Full stops in folder names do not count;
// "/" and "\" both separate folders.
std::string defaultGlsPath(std::string_view scriptPath);

} // namespace vexlor
