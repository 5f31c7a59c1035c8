#pragma once

#include "qtprinters.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vexlor::testing_support {

// What one run of vexlor-batch gave back.
struct BatchRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
};

// Runs the vexlor-batch under test with its settings in the file `registry`, from the folder
// `workingDirectory` when one is given, so that relative script names stay as they are in its
// output. A run that does not end within `timeoutMs` fails the test.
BatchRun runBatch(const QStringList& arguments, const QString& registry, const QString& workingDirectory = {},
                  int timeoutMs = 60000);

// Runs one of gettext's tools; a tool that does not end within 30 s, or ends with an error, fails the
// test with what it printed.
void runGettextTool(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});

// gettext's own checker must accept the PO file `po` as it stands, without a warning; it compiles
// it to `mo`.
void expectMsgfmtAccepts(const QString& po, const QString& mo = QStringLiteral("/dev/null"));

// gettext's msgcat, reading the PO file `po` and writing it back, must change no byte of it.
void expectMsgcatKeeps(const QString& po);

} // namespace vexlor::testing_support
