#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch classify SCRIPT... [--encoding NAME]`: every piece of every line as one JSON
// object per line. Returns the exit status.
int runClassify(const QStringList& arguments);

} // namespace vexlor
