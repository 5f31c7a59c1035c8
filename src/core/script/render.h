#pragma once

#include "core/script/grammar.h"

#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// A whole script as the view shows it: every line followed by CR LF, one class per byte.
struct RenderedScript {
    std::string text;
    std::vector<FragmentClass> classes;
    PassResults results;
};

// Runs one grammar pass over the lines of `source` (split as a text reader splits them).
RenderedScript renderScript(std::string_view source, const CommandLists& lists);

} // namespace vexlor
