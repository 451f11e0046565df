#pragma once
// What one cavity document may make the program hold, whichever its form (.oz or JSON). Every
// reader refuses a file beyond it before it builds what the file describes:
// - its elements: the records of the cavity, and the chain elements and focal lengths of a
//   mode-matching setup, each list at most maxDocumentElements long: the longest cavities the
//   designer and orlenz-cli are built to search. An element costs the window some 20 kB (its
//   row, its record, the beam through it, its plot points): a cavity at the limit takes the
//   window about 2 GB at its peak, the command line about a twentieth of that;
// - the memory of reading it: the values a reader makes, counted as they are made, at most
//   maxReadAllocation (the readers' own estimate of what their containers allocate);
// - a setup's text, at most maxSetupTextSize bytes, so that reading its JSON stays small too;
// - its parameters, at most maxDocumentParameters: a cavity names a few dozen, and the table is
//   evaluated whole when it opens and on each edit (a chain of 10,000 formulas, each reading the
//   one before, takes about a second; 100,000 take a quarter of a minute).
// Tables (the parameters, or other writers' records in records) count against the memory of
// reading as record members do.

#include <cstddef>
#include <string>

namespace orlenz {

inline constexpr std::size_t maxDocumentElements = 100000;
inline constexpr std::size_t maxReadAllocation = std::size_t(256) << 20;
inline constexpr std::size_t maxSetupTextSize = std::size_t(4) << 20;
inline constexpr std::size_t maxDocumentParameters = 10000;
// What a reader charges for one member of a record or entry of a table, on top of the bytes of
// its texts: a generous estimate of what the containers allocate for it.
inline constexpr std::size_t readMemberCost = 160;

// What a reader has made so far, against the memory it may make: `take` books the bytes of a
// value before the reader makes it and refuses (for good: exceeded()) what would pass the limit.
class ReadAllowance {
public:
    explicit ReadAllowance(std::size_t limit) : limit_(limit) {}
    bool take(std::size_t bytes) {
        if (bytes > limit_ - used_) {
            exceeded_ = true;
            return false;
        }
        used_ += bytes;
        return true;
    }
    std::size_t used() const { return used_; }
    // Gives back what was taken since `used` was `before` (a value read only to be counted).
    void giveBackTo(std::size_t before) { used_ = before; }
    bool exceeded() const { return exceeded_; }

    static constexpr const char* refusal = "the data needs more memory than a cavity file may use";

private:
    std::size_t limit_;
    std::size_t used_ = 0;
    bool exceeded_ = false;
};

// "too large: <count> elements, at most 100000"
inline std::string tooManyElements(std::size_t count) {
    return "too large: " + std::to_string(count) + " elements, at most " +
           std::to_string(maxDocumentElements);
}

} // namespace orlenz
