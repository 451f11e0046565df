/*
 * Hands out writable space at the end of the text, moving to a larger block when needed; only
 * characters before size_ survive the move.
 */
#include "common/textBuffer.h"

#include <algorithm>
#include <cstring>

namespace orlenz {

char* TextBuffer::room(std::size_t length) {
    if (capacity_ - size_ < length) {
        // Full at 100, a request for 10 gives 200, so appends seldom copy.
        const std::size_t capacity = std::max(size_ + length, 2 * capacity_);
        std::unique_ptr<char[]> data(new char[capacity]); // not value-initialised: nothing zeroed
        if (size_ > 0)
            std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

} // namespace orlenz
