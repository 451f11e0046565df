#pragma once
// Text written in place: room is added at the end of the text without being filled, so that a
// writer that knows the most it may write can write straight into that room and then say where
// it stopped. Nothing is zeroed that is about to be overwritten.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace orlenz {

class TextBuffer {
public:
    TextBuffer() = default;
    // A buffer moved from is empty and has no room.
    TextBuffer(TextBuffer&& other) noexcept { *this = std::move(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    // The end of the text, with room for `length` characters after it, whatever they hold; valid
    // until the next call of room.
    char* room(std::size_t length);
    // The text now ends at `end`, which lies within the room last given.
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    // Empties the text, keeping its room.
    void clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace orlenz
