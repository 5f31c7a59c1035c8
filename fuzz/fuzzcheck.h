#pragma once

#include "core/script/grammar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A broken property is a crash to the fuzzer: it keeps the input and stops.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace vexlor::fuzz {

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// True when `inner` lies inside `outer` at offset `at`, as a view, not a copy.
inline bool viewsAt(std::string_view outer, std::size_t at, std::string_view inner) {
    return at + inner.size() <= outer.size() && (inner.empty() || inner.data() == outer.data() + at);
}

// The command lists of a pass: the defaults, or, when the input starts with byte 0x01, the
// lists its first line gives as "allowed<TAB>special", which is then taken off the input.
inline CommandLists takeCommandLists(std::string_view& input) {
    if (input.empty() || input.front() != '\x01')
        return CommandLists();
    const std::size_t eol = std::min(input.find('\n'), input.size());
    const std::string_view header = input.substr(1, eol - 1);
    const std::size_t tab = std::min(header.find('\t'), header.size());
    CommandLists lists(std::string{header.substr(0, tab)},
                       std::string{header.substr(std::min(tab + 1, header.size()))});
    input.remove_prefix(std::min(eol + 1, input.size()));
    return lists;
}

} // namespace vexlor::fuzz
