#include "glspath.h"

namespace vexlor {

std::string defaultGlsPath(std::string_view scriptPath) {
    const auto slash = scriptPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = scriptPath.rfind('.');
    // A leading full stop marks a hidden file, not an extension.
    const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
    std::string path{hasExtension ? scriptPath.substr(0, dot) : scriptPath};
    path.append(".gls");
    return path;
}

} // namespace vexlor
