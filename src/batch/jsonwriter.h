#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace vexlor {

// Buffered JSON-lines output to a stdio stream, or kept in memory (for a file written whole);
// strings are UTF-8 and come out as valid JSON.
class JsonLineWriter final {
public:
    explicit JsonLineWriter(std::FILE* stream);
    // Keeps every line for takeText().
    JsonLineWriter();
    ~JsonLineWriter();
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;

    void raw(std::string_view text) { m_buffer.append(text); }
    void string(std::string_view text);
    void number(long long value);
    void boolean(bool value) { raw(value ? "true" : "false"); }
    void endLine();
    void flush();
    // What a writer without a stream holds; it is empty again after.
    std::string takeText() {
        std::string text = std::move(m_buffer);
        m_buffer.clear();
        return text;
    }

private:
    std::FILE* m_stream;
    std::string m_buffer;
};

} // namespace vexlor
