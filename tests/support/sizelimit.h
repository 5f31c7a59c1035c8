#pragma once

#include "common/fileio.h"

// Windows has no file-size limit a process can set on itself.
#ifndef _WIN32
#include <sys/resource.h>

namespace vexlor::testing_support {

// A file-size limit for the length of a scope, as a quota or a FAT32 stick sets one. The signal
// such a limit raises is ignored, as the programs ignore it, so writes fail with EFBIG instead.
class SizeLimit final {
public:
    explicit SizeLimit(rlim_t bytes) {
        ignoreFileSizeSignal();
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    rlimit m_saved{};
};

} // namespace vexlor::testing_support

#endif
