#pragma once

#include <string>
#include <string_view>

namespace vexlor {

// A script file's text as the view holds it: its lines, split as a text reader splits them
// (CR LF, LF or CR), each followed by CR LF. An empty text stays empty.
std::string viewTextOf(std::string_view source);

} // namespace vexlor
