#pragma once

#include "core/script/fragments.h"
#include "core/script/grammar.h"

#include <cstddef>
#include <vector>

namespace vexlor {

// A byte of the buffer may carry this mark beside its class: a code string the player reads as
// a menu option. Everything that asks for a class gets it without the mark; only the view's
// styles and the steps that look for menu options read the mark.
inline constexpr unsigned char kMenuOptionMark = 0x08;
static_assert(kFragmentClassCount <= kMenuOptionMark, "the mark is a bit above every class");

constexpr FragmentClass withMenuOptionMark(FragmentClass c) {
    return static_cast<FragmentClass>(static_cast<unsigned char>(c) | kMenuOptionMark);
}
constexpr FragmentClass withoutMark(FragmentClass marked) {
    return static_cast<FragmentClass>(static_cast<unsigned char>(marked) & ~kMenuOptionMark);
}
constexpr bool hasMenuOptionMark(FragmentClass marked) {
    return (static_cast<unsigned char>(marked) & kMenuOptionMark) != 0;
}

// isReachable for a class as the buffer keeps it, its mark telling a menu option.
inline bool isReachableAt(FragmentClass marked, int navMode, int modifierMask, bool hasText, bool hasCode) {
    return isReachable(withoutMark(marked), hasMenuOptionMark(marked), navMode, modifierMask, hasText, hasCode);
}

// One class per byte of the view's text, kept beside it as the text changes. A gap buffer, as
// the view's own text is: a title renamed in a thousand places, from the last to the first,
// moves the gap across the text once, not once per place.
class ClassBuffer {
public:
    ClassBuffer() = default;
    explicit ClassBuffer(std::vector<FragmentClass> classes);

    std::size_t size() const { return m_data.size() - m_gapLength; }
    // Code past the end, as before any text.
    FragmentClass at(std::size_t i) const { return withoutMark(markedAt(i)); }
    // The class with its mark, as it is kept.
    FragmentClass markedAt(std::size_t i) const {
        if (i < m_gapStart)
            return m_data[i];
        i += m_gapLength;
        return i < m_data.size() ? m_data[i] : FragmentClass::Code;
    }
    // `length` classes from `start` become `count` times `c`, a class with or without its mark.
    void replace(std::size_t start, std::size_t length, std::size_t count, FragmentClass c);
    // The marked classes of [start, start + length) in one piece, the range clipped to the buffer.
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
