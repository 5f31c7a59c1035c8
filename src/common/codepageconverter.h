#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace vexlor {

// The two conversions of one code page, strict both ways: bytes the page does not define, or a
// character it has no bytes for, fail the conversion and are never replaced by a substitute.
// What reads back differently is the caller's to find (CodePageWriter checks the round trip).
// Behind it: ICU through QStringConverter, or on Windows the system's own conversions, whose
// pages ICU-less Qt does not know.
class CodePageConverter final {
public:
    explicit CodePageConverter(const QString& codePage);
    ~CodePageConverter();
    CodePageConverter(CodePageConverter&&) noexcept;
    CodePageConverter& operator=(CodePageConverter&&) noexcept;

    // False when the name is no code page this system converts both ways.
    bool isValid() const;
    // A U+FEFF is a character like any other, also where it opens the bytes: pieces of a file are
    // decoded alone, and only the file's own mark is no part of its text (its reader takes it off).
    std::optional<QString> decode(QByteArrayView bytes);
    std::optional<QByteArray> encode(QStringView text);
    // UTF-8, whatever the name it was given under.
    bool isUtf8() const;
    // Escape sequences or shifts carry a state from one character to the next (ISO-2022, HZ, UTF-7).
    bool isStateful() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vexlor
