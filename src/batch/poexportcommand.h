#pragma once

#include <QStringList>

namespace vexlor {

// `vexlor-batch po export SCRIPT... [-o FILE] [--recursive] [--encoding NAME] [--language LL] [--jobs N]
// [--charset script]`, or `po export ORIGINAL --translated TRANSLATED [-o FILE]`:
// writes the PO template of every script, or the PO file of ORIGINAL with the translations of
// TRANSLATED. Returns the exit status.
int runPoExport(const QStringList& arguments);

} // namespace vexlor
