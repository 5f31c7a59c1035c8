#pragma once

#include <mutex>

namespace vexlor {

// libgettextpo keeps its error handler and its reader's state in globals: whoever calls it holds
// this lock, so reading and writing PO files never overlap.
std::mutex& gettextLibraryLock();

} // namespace vexlor
