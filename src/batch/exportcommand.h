#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch export SCRIPT... [-o GLS] [--encoding NAME] [--recursive] [--jobs N]`: writes the
// GLS file of every script. Returns the exit status.
int runExport(const QStringList& arguments);

} // namespace vexlor
