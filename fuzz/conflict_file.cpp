// Conflicts files: whatever the bytes, the reader keeps within them, and what it reads writes
// back as a file it reads the same again.
#include "app/compare/ConflictFile.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    rux::ConflictFile first;
    std::string error;
    if (!rux::ParseConflictFile(bytes, first, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    rux::ConflictFile again;
    if (!rux::ParseConflictFile(rux::ConflictFileText("level.rux", first), again, error)) std::abort();
    if (again.theirs != first.theirs || again.conflicts.size() != first.conflicts.size()) std::abort();
    for (std::size_t i = 0; i < first.conflicts.size(); ++i) {
        const rux::MergeConflict &a = first.conflicts[i], &b = again.conflicts[i];
        if (a.object != b.object || a.field != b.field || a.ours != b.ours || a.theirs != b.theirs) std::abort();
        if (a.field == "cells" && (a.cells.x != b.cells.x || a.cells.width != b.cells.width || a.cells.after != b.cells.after))
            std::abort();
    }
    return 0;
}
