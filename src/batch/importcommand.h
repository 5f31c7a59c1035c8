#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch import SCRIPT... [--gls GLS] [--encoding NAME] [--recursive] [--jobs N]`: merges
// the GLS file of every script into it. Returns the exit status.
int runImport(const QStringList& arguments);

} // namespace vexlor
