#include "designer/recordArray.h"

#include <sys/mman.h>

#include <new>

namespace orlenz {

void* takeRecordChunk(std::size_t bytes) {
    constexpr std::size_t hugePage = std::size_t{1} << 21;
    const std::size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
    void* chunk = std::aligned_alloc(hugePage, size);
    if (!chunk)
        throw std::bad_alloc();
    // Only a hint: without huge pages the chunk serves the same.
    madvise(chunk, size, MADV_HUGEPAGE);
    return chunk;
}

} // namespace orlenz
