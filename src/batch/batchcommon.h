#pragma once

#include "codepage.h"

#include "script/grammar.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

namespace vexlor {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

QCommandLineOption encodingOption();

// What every command reads from the settings store: the code page and the command lists.
struct BatchSettings {
    QString codePage;
    CommandLists lists;
    QString error;
    int errorStatus = kExitOk;
};
BatchSettings loadBatchSettings(const QCommandLineParser& parser, const QCommandLineOption& encoding);

int usageError(const QString& message);
int failure(const QString& message);
void reportFileError(const QString& file, const QString& message);

} // namespace vexlor
