#pragma once

#include "core/script/grammar.h"

#include <cstddef>
#include <vector>

namespace vexlor {

// One class per byte of the view's text, kept beside it as the text changes. A gap buffer, as
// the view's own text is: a title renamed in a thousand places, from the last to the first,
// moves the gap across the text once, not once per place.
class ClassBuffer {
public:
    ClassBuffer() = default;
    explicit ClassBuffer(std::vector<FragmentClass> classes);

    std::size_t size() const { return m_data.size() - m_gapLength; }
    // Code past the end, as before any text.
    FragmentClass at(std::size_t i) const {
        if (i < m_gapStart)
            return m_data[i];
        i += m_gapLength;
        return i < m_data.size() ? m_data[i] : FragmentClass::Code;
    }
    // `length` classes from `start` become `count` times `c`.
    void replace(std::size_t start, std::size_t length, std::size_t count, FragmentClass c);
    // The classes of [start, start + length) in one piece, the range clipped to the buffer.
    // Valid until the next change.
    const FragmentClass* contiguous(std::size_t start, std::size_t length);

private:
    void moveGapTo(std::size_t position);
    void growGap(std::size_t atLeast);

    std::vector<FragmentClass> m_data;
    std::size_t m_gapStart = 0;
    std::size_t m_gapLength = 0;
};

} // namespace vexlor
