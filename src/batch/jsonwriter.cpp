/*
 * Builds JSON lines in a string buffer and writes them to the stream in large blocks. Callers put
 * together the braces, keys and commas with raw() and finish each object with endLine(), the only
 * place where a full buffer is written out by itself.
 */
#include "jsonwriter.h"

#include <charconv>

namespace vexlor {

namespace {
constexpr std::size_t kFlushAt = 1 << 16;
}

JsonLineWriter::JsonLineWriter(std::FILE* stream) : m_stream(stream) {
    // endLine() leaves less than 64 KiB behind, so a next line of up to 64 KiB fits without the
    // buffer growing.
    m_buffer.reserve(kFlushAt * 2);
}

JsonLineWriter::JsonLineWriter() : m_stream(nullptr) {}

JsonLineWriter::~JsonLineWriter() {
    flush();
}

void JsonLineWriter::string(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    m_buffer.push_back('"');
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': m_buffer.append("\\\""); break;
        case '\\': m_buffer.append("\\\\"); break;
        case '\n': m_buffer.append("\\n"); break;
        case '\r': m_buffer.append("\\r"); break;
        case '\t': m_buffer.append("\\t"); break;
        default:
            if (u < 0x20) {
                m_buffer.append("\\u00");
                m_buffer.push_back(kHex[u >> 4]);
                m_buffer.push_back(kHex[u & 0xF]);
            } else {
                m_buffer.push_back(c);
            }
        }
    }
    m_buffer.push_back('"');
}

void JsonLineWriter::number(long long value) {
    // Room for the longest long long, 20 characters with its sign, so to_chars cannot fail.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    m_buffer.append(digits, end);
}

void JsonLineWriter::endLine() {
    m_buffer.push_back('\n');
    if (m_stream != nullptr && m_buffer.size() >= kFlushAt)
        flush();
}

void JsonLineWriter::flush() {
    // Without a stream the text must stay in the buffer for takeText().
    if (m_stream == nullptr)
        return;
    if (!m_buffer.empty()) {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_stream);
        m_buffer.clear();
    }
    std::fflush(m_stream);
}

} // namespace vexlor
