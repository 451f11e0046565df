// libFuzzer target: arbitrary bytes through the cavity file reader, the JSON reader and the
// document loader. Any crash, sanitizer report or broken round trip is a finding.

#include "cavityDocumentProperties.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    if (!orlenz::cavityDocumentPropertiesHold(bytes))
        __builtin_trap();
    return 0;
}
