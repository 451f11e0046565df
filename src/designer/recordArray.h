#pragma once
// A growing array of records, each a fixed number of values, kept in large chunks of memory that
// never move: millions of search rows go in without being copied as the array grows. The chunks
// are asked to be backed by huge pages where the system offers them, since on some machines
// (virtual ones above all) the first touch of every small page costs microseconds, more than the
// search spends on the row.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace orlenz {

// `bytes` of memory for records, aligned for huge pages; release it with std::free. Throws
// std::bad_alloc when there is none.
void* takeRecordChunk(std::size_t bytes);

template <class T> class RecordArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Records of `recordSize` values each (at least one).
    explicit RecordArray(std::size_t recordSize = 1) : recordSize_(recordSize) {}
    ~RecordArray() {
        for (T* chunk : chunks_)
            std::free(chunk);
    }
    RecordArray(const RecordArray& other) : recordSize_(other.recordSize_) {
        for (std::size_t record = 0; record < other.size_; ++record)
            append(other[record], 1);
    }
    RecordArray& operator=(RecordArray other) noexcept {
        std::swap(recordSize_, other.recordSize_);
        std::swap(size_, other.size_);
        chunks_.swap(other.chunks_);
        return *this;
    }
    RecordArray(RecordArray&& other) noexcept
        : recordSize_(other.recordSize_), size_(std::exchange(other.size_, 0)),
          chunks_(std::move(other.chunks_)) {}

    std::size_t size() const { return size_; }
    const T* operator[](std::size_t record) const {
        return chunks_[record / recordsPerChunk] + record % recordsPerChunk * recordSize_;
    }
    // Appends `count` records stored one after the other.
    void append(const T* records, std::size_t count) {
        while (count > 0) {
            const std::size_t place = size_ % recordsPerChunk;
            if (place == 0)
                chunks_.push_back(
                    static_cast<T*>(takeRecordChunk(recordsPerChunk * recordSize_ * sizeof(T))));
            const std::size_t fitting = std::min(count, recordsPerChunk - place);
            std::memcpy(chunks_.back() + place * recordSize_, records, fitting * recordSize_ * sizeof(T));
            records += fitting * recordSize_;
            count -= fitting;
            size_ += fitting;
        }
    }

private:
    // At least 2 MiB a chunk, the size of a huge page.
    static constexpr std::size_t recordsPerChunk = std::size_t{1} << 18;

    std::size_t recordSize_;
    std::size_t size_ = 0;
    std::vector<T*> chunks_;
};

} // namespace orlenz
