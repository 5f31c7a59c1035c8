#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch po import SCRIPT... --po FILE [--fuzzy] [--recursive] [--encoding NAME] [--jobs N]`:
// puts the translations of a PO file into every script, in place. Returns the exit status.
int runPoImport(const QStringList& arguments);

} // namespace vexlor
