#pragma once

#include "core/script/grammar.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vexlor {

// The GLS records of a script: one line "number:text" ended by CR LF per translatable message, in
// script order, numbered from 1, the text without colour codes. `viewText` is the script as the
// view holds it, every line followed by CR LF. A script without such messages gives "".
std::string exportGls(std::string_view viewText, const CommandLists& lists, std::size_t* recordCount = nullptr);

} // namespace vexlor
