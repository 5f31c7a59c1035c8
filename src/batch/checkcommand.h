#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch check [--source ORIGINAL] [--exclude id,…] [--json] [--recursive] [--jobs N]
// [--encoding NAME] SCRIPT…`: checks the texts of translated scripts, against ORIGINAL when
// given, and prints one line per finding. Writes no file. Returns the exit status: 1 when a
// finding is an error or a script could not be read.
int runCheck(const QStringList& arguments);

} // namespace vexlor
