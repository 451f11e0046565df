/*
 * Fills a RecordArray of three-value records by repeated appends and checks that each record reads
 * back through indexing, then again after copying, moving and move assignment. A record's content
 * follows from its index, so a lost, doubled or shifted record shows up as a mismatch.
 */
#include "designer/recordArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orlenz {
namespace {

// Record r holds r, r + 1 and r + 2.
std::vector<std::uint32_t> records(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> values;
    for (std::uint32_t r = first; r < first + count; ++r)
        values.insert(values.end(), {r, r + 1, r + 2});
    return values;
}

void expectRecords(const RecordArray<std::uint32_t>& array, std::uint32_t count) {
    ASSERT_EQ(array.size(), count);
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::uint32_t* record = array[r];
        ASSERT_TRUE(record[0] == r && record[1] == r + 1 && record[2] == r + 2) << "record " << r;
    }
}

// A million records in batches of every size, across several chunks of memory.
TEST(RecordArray, KeepsEveryRecordAcrossChunks) {
    RecordArray<std::uint32_t> array(3);
    std::uint32_t count = 0;
    // The empty batch must leave the size as it is. The batches add up to 1,024,309 records, each
    // numbered on from the last.
    for (const std::uint32_t batch : {1u, 0u, 7u, 262143u, 1u, 262144u, 500000u, 13u}) {
        const std::vector<std::uint32_t> values = records(count, batch);
        array.append(values.data(), batch);
        count += batch;
    }
    expectRecords(array, count);

    const RecordArray<std::uint32_t> copy(array);
    expectRecords(copy, count);
    RecordArray<std::uint32_t> moved(std::move(array));
    expectRecords(moved, count);
    moved = RecordArray<std::uint32_t>(3);
    EXPECT_EQ(moved.size(), 0u);
}

} // namespace
} // namespace orlenz
