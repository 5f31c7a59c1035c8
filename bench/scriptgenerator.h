#pragma once

#include <cstddef>
#include <string>

namespace vexlor::bench {

// A synthetic NPC script of `lines` CR LF lines that mixes every construct the grammar meets:
// titles, messages with colour codes, menus, select in set and if, special announces, code
// strings, comments, statements over two lines and the odd broken line. Deterministic.
std::string generateScript(std::size_t lines);

} // namespace vexlor::bench
