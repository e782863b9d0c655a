#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/orvo_bulk_allocator.h"

namespace {

struct Record {
  uint32_t a, b;
  double value;
};

// Growth moves the records from heap blocks to mapped ones and between mapped
// ones; every record must arrive, and a block must be given back whole.
TEST(BulkAllocatorTest, RecordsSurviveGrowthAcrossTheMappedSize) {
  std::vector<Record, orvoBulkAllocator<Record>> records;
  const uint32_t count = 300000;  // 4.8 MB, grown from a few bytes
  for (uint32_t k = 0; k < count; ++k) records.push_back({k, 2 * k, k * 0.5});
  for (uint32_t k = 0; k < count; k += 997) {
    ASSERT_EQ(records[k].a, k);
    ASSERT_EQ(records[k].b, 2 * k);
    ASSERT_EQ(records[k].value, k * 0.5);
  }
  records.resize(10);
  records.shrink_to_fit();
  EXPECT_EQ(records.back().a, 9u);

  // Resizing leaves room for the writers; what they write is kept.
  std::vector<Record, orvoBulkAllocator<Record>> filled;
  filled.resize(count);
  for (uint32_t k = 0; k < count; ++k) filled[k] = {k, k, 1.0};
  EXPECT_EQ(filled[count - 1].a, count - 1);
  std::vector<Record, orvoBulkAllocator<Record>>().swap(filled);
  EXPECT_TRUE(filled.empty());
}

TEST(BulkAllocatorTest, AnImpossibleSizeIsBadAlloc) {
  orvoBulkAllocator<Record> allocator;
  EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 4), std::bad_alloc);
}

}  // namespace
