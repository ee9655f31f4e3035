// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: pages of the program's own file given back once read (system.h).
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/system.h"

namespace vetrel::platform {

bool ReleaseProgramFilePages(const void* data, qsizetype size) {
    const long page = sysconf(_SC_PAGESIZE);
    if (data == nullptr || size <= 0 || page <= 0) {
        return false;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const auto end = begin + std::uintptr_t(size);
    // Only within a loaded program file: madvise would zero pages of the heap, not re-read them.
    Dl_info first{};
    Dl_info last{};
    if (dladdr(data, &first) == 0 || dladdr(reinterpret_cast<const void*>(end - 1), &last) == 0 ||
        first.dli_fbase != last.dli_fbase) {
        return false;
    }
    const auto step = std::uintptr_t(page);
    const std::uintptr_t from = (begin + step - 1) / step * step;
    const std::uintptr_t to = end / step * step;
    if (to <= from) {
        return false;
    }
    // Unmapped from the process alone: the pages stay in the system's file cache, and a later
    // read maps them again from there.
    return madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0;
}

}  // namespace vetrel::platform
