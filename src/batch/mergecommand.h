#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch merge --base O1 --theirs O2 OURS [-o OUT] [--encoding NAME] [--report FILE]
// [--name PATH]`: carries the translation OURS of the old version O1 onto the new version O2.
// Returns the exit status as a git merge driver gives it: 0 clean, 1 with conflicts left, 2 on
// an error (then nothing is written).
int runMerge(const QStringList& arguments);

} // namespace vexlor
