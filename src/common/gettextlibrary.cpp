#include "gettextlibrary.h"

namespace vexlor {

std::mutex& gettextLibraryLock() {
    static std::mutex lock;
    return lock;
}

} // namespace vexlor
