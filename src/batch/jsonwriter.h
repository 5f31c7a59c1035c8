#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vexlor {

// Buffered JSON-lines output to a stdio stream; strings are UTF-8 and come out as valid JSON.
class JsonLineWriter final {
public:
    explicit JsonLineWriter(std::FILE* stream);
    ~JsonLineWriter();
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;

    void raw(std::string_view text) { m_buffer.append(text); }
    void string(std::string_view text);
    void number(long long value);
    void boolean(bool value) { raw(value ? "true" : "false"); }
    void endLine();
    void flush();

private:
    std::FILE* m_stream;
    std::string m_buffer;
};

} // namespace vexlor
