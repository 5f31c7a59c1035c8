#pragma once

#include "core/script/fragmentindex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// What every fragment read when the script was loaded, by its place (line and opening quote,
// which no edit moves), for the checks of what the translator writes there; and the errors the
// translator chose to write anyway, a fragment's own. Both last until the next load: a save is no
// load, so the texts stay those of the load before it.
class FragmentSources {
public:
    // `viewText` as loaded: every line followed by CR LF.
    void set(std::string viewText);
    void clear();
    // The whole view text of the load, for the checks of the whole script.
    const std::string& viewText() const { return m_view; }
    // The text of the literal opened there at load; none where the load had no such quote pair.
    std::optional<std::string_view> at(const FragmentPlace& place) const;

    // Changes with every load, for what is worked out once from the load's text.
    std::uint64_t generation() const { return m_generation; }

    void silence(const FragmentPlace& place, std::string id);
    bool isSilenced(const FragmentPlace& place, std::string_view id) const;

private:
    std::string m_view;
    std::uint64_t m_generation = 0;
    std::vector<std::size_t> m_lineStarts;
    std::map<FragmentPlace, std::set<std::string, std::less<>>> m_silenced;
};

} // namespace vexlor
