/*
 * Keeps the view text of the last load with an index of its line starts, and cuts single literals
 * out of it on request. set() replaces everything, the silenced errors included, and at() returns
 * views into the stored text, which hold only until the next set() or clear().
 */
#include "fragmentsources.h"

#include "core/script/grammar.h"

namespace vexlor {

void FragmentSources::set(std::string viewText) {
    clear();
    m_view = std::move(viewText);
    // One more entry than there are lines: "ab" and "cd", each with CR LF, give 0, 4 and 8, so
    // each line ends where the next begins.
    m_lineStarts.push_back(0);
    for (std::size_t at = m_view.find(kLineBreak); at != std::string::npos; at = m_view.find(kLineBreak, at))
        m_lineStarts.push_back(at += kLineBreak.size());
}

void FragmentSources::clear() {
    // set() comes through here too, so the number also moves when the text is only dropped.
    ++m_generation;
    m_view.clear();
    m_view.shrink_to_fit();
    m_lineStarts.clear();
    m_silenced.clear();
}

std::optional<std::string_view> FragmentSources::at(const FragmentPlace& place) const {
    // The last start only closes the line before it, so it opens none itself. After clear() the
    // list is empty and every place is refused.
    if (place.line < 0 || place.quote < 0 || static_cast<std::size_t>(place.line) + 1 >= m_lineStarts.size())
        return std::nullopt;
    const std::string_view line = std::string_view(m_view).substr(
        m_lineStarts[static_cast<std::size_t>(place.line)],
        m_lineStarts[static_cast<std::size_t>(place.line) + 1] - m_lineStarts[static_cast<std::size_t>(place.line)]);
    // place.quote counts every quotation mark from 0, closing ones too: in `mes "a" + "b";` 0
    // finds a and 2 finds b.
    std::size_t opening = line.find('"');
    for (std::int32_t k = 0; k < place.quote && opening != std::string_view::npos; ++k)
        opening = line.find('"', opening + 1);
    if (opening == std::string_view::npos)
        return std::nullopt;
    const std::size_t closing = line.find('"', opening + 1);
    if (closing == std::string_view::npos)
        return std::nullopt;
    return line.substr(opening + 1, closing - opening - 1);
}

void FragmentSources::silence(const FragmentPlace& place, std::string id) {
    m_silenced[place].insert(std::move(id));
}

bool FragmentSources::isSilenced(const FragmentPlace& place, std::string_view id) const {
    // find() rather than [], so asking adds no empty entry.
    const auto it = m_silenced.find(place);
    return it != m_silenced.end() && it->second.find(id) != it->second.end();
}

} // namespace vexlor
