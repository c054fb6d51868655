// The item-list drop data decoded from byte blocks built here, including
// blocks whose counts and offsets point outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/CidaDecode.h"
#include "CidaBlocks.h"

namespace vanix {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutUint32(Bytes &bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One identifier item: a 16-bit size counting itself, then payload bytes.
void PutItem(Bytes &bytes, std::size_t payload) {
  const std::size_t size = payload + 2;
  bytes.push_back(static_cast<std::uint8_t>(size));
  bytes.push_back(static_cast<std::uint8_t>(size >> 8));
  bytes.insert(bytes.end(), payload, 0x41);
}

void PutTerminator(Bytes &bytes) { bytes.insert(bytes.end(), 2, 0); }

// A well-formed block: count, offsets, then the parent list (two items) and
// one single-item list per item, with payloads of differing sizes.
Bytes WellFormed(std::uint32_t count) {
  Bytes lists;
  std::vector<std::uint32_t> offsets;
  const std::uint32_t tableSize = 4 * (count + 2);
  offsets.push_back(tableSize);
  PutItem(lists, 5);
  PutItem(lists, 3);
  PutTerminator(lists);
  for (std::uint32_t item = 0; item < count; ++item) {
    offsets.push_back(tableSize + static_cast<std::uint32_t>(lists.size()));
    PutItem(lists, 4 + item);
    PutTerminator(lists);
  }
  Bytes block;
  PutUint32(block, count);
  for (std::uint32_t offset : offsets)
    PutUint32(block, offset);
  block.insert(block.end(), lists.begin(), lists.end());
  return block;
}

TEST(DecodeCida, WellFormedBlocks) {
  for (std::uint32_t count : {0u, 1u, 3u}) {
    const Bytes block = WellFormed(count);
    const auto layout = DecodeCida(block.data(), block.size());
    ASSERT_TRUE(layout) << count;
    EXPECT_EQ(layout->parentOffset, 4u * (count + 2));
    ASSERT_EQ(layout->itemOffsets.size(), count);
    std::size_t expected = 4u * (count + 2) + 7 + 5 + 2;
    for (std::uint32_t item = 0; item < count; ++item) {
      EXPECT_EQ(layout->itemOffsets[item], expected);
      expected += 4 + item + 2 + 2;
    }
  }
}

TEST(DecodeCida, EmptyParentListIsTheDesktop) {
  Bytes block;
  PutUint32(block, 1);
  PutUint32(block, 12);
  PutUint32(block, 14);
  PutTerminator(block); // parent: the desktop itself
  PutItem(block, 1);
  PutTerminator(block);
  const auto layout = DecodeCida(block.data(), block.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->parentOffset, 12u);
  EXPECT_EQ(layout->itemOffsets, std::vector<std::size_t>{14u});
}

// Each malformed block is decoded from a heap copy of exactly its size, so
// that AddressSanitizer reports any read past its end.
std::optional<CidaLayout> DecodeExact(const Bytes &bytes) {
  std::vector<std::uint8_t> copy(bytes);
  copy.shrink_to_fit();
  return DecodeCida(copy.empty() ? nullptr : copy.data(), copy.size());
}

Bytes WithUint32At(Bytes block, std::size_t at, std::uint32_t value) {
  for (int byte = 0; byte < 4; ++byte)
    block[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
  return block;
}

TEST(DecodeCida, MalformedBlocksAreRefused) {
  const Bytes good = WellFormed(2); // table: count at 0, offsets at 4, 8, 12
  struct Case {
    const char *what;
    Bytes block;
  };
  const Case cases[] = {
      {"empty block", {}},
      {"shorter than the count", {1, 0, 0}},
      {"count only", {0, 0, 0, 0}},
      {"count larger than the table", WithUint32At(good, 0, 3)},
      {"huge count", WithUint32At(good, 0, 0xFFFFFFFFu)},
      {"parent offset past the end", WithUint32At(good, 4, static_cast<std::uint32_t>(good.size()))},
      {"parent offset far outside", WithUint32At(good, 4, 0xFFFFFFF0u)},
      {"item offset one byte before the end",
       WithUint32At(good, 12, static_cast<std::uint32_t>(good.size() - 1))},
      {"item offset past the end", WithUint32At(good, 12, 0x7FFFFFFFu)},
      {"list without terminator", Bytes(good.begin(), good.end() - 2)},
      {"list cut inside the terminator", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case &c : cases)
    EXPECT_FALSE(DecodeExact(c.block)) << c.what;
}

TEST(DecodeCida, ItemSizesThatLeaveTheBlockAreRefused) {
  Bytes block;
  PutUint32(block, 1);
  PutUint32(block, 12);
  PutUint32(block, 14);
  PutTerminator(block);
  const std::size_t itemAt = block.size();
  PutItem(block, 2);
  PutTerminator(block);
  ASSERT_TRUE(DecodeExact(block));
  struct Case {
    const char *what;
    std::uint16_t size;
  };
  const Case cases[] = {
      {"size 1 cannot count itself", 1},
      {"size runs past the end", 200},
      {"size ends exactly at the end (no terminator left)",
       static_cast<std::uint16_t>(block.size() - itemAt)},
      {"largest size", 0xFFFF},
  };
  for (const Case &c : cases) {
    Bytes bad = block;
    bad[itemAt] = static_cast<std::uint8_t>(c.size);
    bad[itemAt + 1] = static_cast<std::uint8_t>(c.size >> 8);
    EXPECT_FALSE(DecodeExact(bad)) << c.what;
  }
}

// Offsets that all point into one long list: every offset is still
// reported, in order (the benchmark shows the decoding's cost on a 1 MiB one).
TEST(DecodeCida, OffsetsIntoOneLongList) {
  using test::CidaCraft;
  for (CidaCraft craft : {CidaCraft::kAllAtItsStart, CidaCraft::kEachItemOn}) {
    const Bytes block = test::CraftedCidaBlock(4096, craft);
    const auto layout = DecodeExact(block);
    ASSERT_TRUE(layout) << static_cast<int>(craft);
    const std::size_t listAt = 4096 / 2;
    EXPECT_EQ(layout->parentOffset, listAt);
    ASSERT_EQ(layout->itemOffsets.size(), 4096u / 8 - 2);
    for (std::size_t index = 0; index < layout->itemOffsets.size(); ++index)
      EXPECT_EQ(layout->itemOffsets[index],
                craft == CidaCraft::kAllAtItsStart ? listAt : listAt + 2 * (index + 1))
          << index;
  }
}

// A list checked once must not vouch for another that only joins it after a
// fault of its own, nor for an offset into the middle of one of its items.
TEST(DecodeCida, AGoodListVouchesOnlyForItsOwnItems) {
  const Bytes good = test::NormalCidaBlock(2, 6); // lists at 16, 24, 32; each item 6 bytes + terminator
  ASSERT_TRUE(DecodeExact(good));
  struct Case {
    const char *what;
    std::uint32_t itemOffset; // of the second item
    bool accepted;
  };
  const Case cases[] = {
      {"the first item's list again", 24, true},
      {"the terminator of the first item's list", 30, true},
      {"inside the first item (its payload: size 0x4141)", 26, false},
      {"one byte into the terminator", 31, false},
  };
  for (const Case &c : cases) {
    Bytes block = good;
    test::PutCidaUint32(block, 12, c.itemOffset);
    EXPECT_EQ(DecodeExact(block).has_value(), c.accepted) << c.what;
  }
}

} // namespace
} // namespace vanix
