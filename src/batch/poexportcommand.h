#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch po export SCRIPT... [-o FILE] [--recursive] [--encoding NAME] [--language LL] [--jobs N]`:
// writes the PO template of every script. Returns the exit status.
int runPoExport(const QStringList& arguments);

} // namespace vexlor
