#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <ostream>

// gtest would show these as lists of 2-byte objects or of single characters. They print as escaped
// strings instead, so a failed comparison shows the bytes. Global, beside QString, so that gtest
// finds them by argument-dependent lookup; include this in every file of a test program that
// prints them, so that all of its files agree.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << ::testing::PrintToString(text.toStdString());
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << ::testing::PrintToString(bytes.toStdString());
}
