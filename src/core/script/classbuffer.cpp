/*
 * Keeps one class per text byte in a vector with a gap, so that edits near each other move few
 * bytes. An edit brings the gap to its start, lets it swallow the replaced classes, widens it if
 * needed and fills its front with the new ones. A range is read through a pointer into the same
 * vector, and a gap inside it is moved out first.
 */
#include "classbuffer.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(vexlor::FragmentClass) == 1, "the buffer is set and moved as bytes");

namespace vexlor {

ClassBuffer::ClassBuffer(std::vector<FragmentClass> classes) : m_data(std::move(classes)), m_gapStart(m_data.size()) {}

void ClassBuffer::moveGapTo(std::size_t position) {
    FragmentClass* data = m_data.data();
    if (position < m_gapStart) {
        const std::size_t moved = m_gapStart - position;
        std::memmove(data + position + m_gapLength, data + position, moved);
    } else if (position > m_gapStart) {
        const std::size_t moved = position - m_gapStart;
        std::memmove(data + m_gapStart, data + m_gapStart + m_gapLength, moved);
    }
    m_gapStart = position;
}

void ClassBuffer::growGap(std::size_t atLeast) {
    if (m_gapLength >= atLeast)
        return;
    // Room for many more edits of the same kind before the next move of everything after the gap.
    const std::size_t extra = std::max(atLeast - m_gapLength, size() / 16 + 256);
    const std::size_t tail = m_data.size() - m_gapStart - m_gapLength;
    m_data.resize(m_data.size() + extra);
    // Fetched after the resize, which may reallocate.
    FragmentClass* data = m_data.data();
    std::memmove(data + m_gapStart + m_gapLength + extra, data + m_gapStart + m_gapLength, tail);
    m_gapLength += extra;
}

void ClassBuffer::replace(std::size_t start, std::size_t length, std::size_t count, FragmentClass c) {
    start = std::min(start, size());
    length = std::min(length, size() - start);
    moveGapTo(start);
    // The replaced classes lie right behind the gap, so lengthening it drops them without a copy.
    m_gapLength += length;
    growGap(count);
    std::memset(m_data.data() + m_gapStart, static_cast<int>(c), count);
    m_gapStart += count;
    m_gapLength -= count;
}

const FragmentClass* ClassBuffer::contiguous(std::size_t start, std::size_t length) {
    start = std::min(start, size());
    length = std::min(length, size() - start);
    // Out of the way of the range, on whichever side moves less.
    if (m_gapStart > start && m_gapStart < start + length)
        moveGapTo(m_gapStart - start < start + length - m_gapStart ? start : start + length);
    // With the gap at 10, the range [8, 20) moves it to 8, and the pointer then skips it.
    return m_data.data() + (start < m_gapStart ? start : start + m_gapLength);
}

} // namespace vexlor
