/*
 * Gives the reader and the writer one set of opcode values and version limits; the writer emits a
 * subset of what the reader takes.
 */
#pragma once
// The opcodes of the cavity file stream.

#include <cstdint>

namespace orlenz::opcode {

constexpr std::uint8_t PROTO = 0x80;
constexpr std::uint8_t EMPTY_LIST = 0x5D;
constexpr std::uint8_t EMPTY_DICT = 0x7D;
constexpr std::uint8_t MARK = 0x28;
constexpr std::uint8_t BINUNICODE = 0x58;
constexpr std::uint8_t SHORT_BINUNICODE = 0x8C;
constexpr std::uint8_t BINFLOAT = 0x47;
constexpr std::uint8_t NEWFALSE = 0x89;
constexpr std::uint8_t NEWTRUE = 0x88;
constexpr std::uint8_t BININT1 = 0x4B;
constexpr std::uint8_t BININT2 = 0x4D;
constexpr std::uint8_t BININT = 0x4A;
constexpr std::uint8_t BINPUT = 0x71;
constexpr std::uint8_t LONG_BINPUT = 0x72;
// Has no operand: the reader stores the top value under the memo's current entry count, so slots 0
// to 2 are followed by 3.
constexpr std::uint8_t MEMOIZE = 0x94;
constexpr std::uint8_t BINGET = 0x68;
constexpr std::uint8_t LONG_BINGET = 0x6A;
constexpr std::uint8_t APPEND = 0x61;
constexpr std::uint8_t APPENDS = 0x65;
constexpr std::uint8_t SETITEM = 0x73;
constexpr std::uint8_t SETITEMS = 0x75;
constexpr std::uint8_t FRAME = 0x95;
constexpr std::uint8_t STOP = 0x2E;

// The format version the writer gives, and the highest the reader takes.
constexpr std::uint8_t writtenVersion = 3;
// Allows SHORT_BINUNICODE, MEMOIZE and FRAME streams, which the writer does not produce.
constexpr std::uint8_t highestReadVersion = 4;

} // namespace orlenz::opcode
