// The byte codec: exact encodings in both orders, and no access past the end of a span.
#include "platform/gvbase/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// Places the value at offset 1 of a buffer two bytes longer than T, so a guard byte sits on each
// side, then checks the stored bytes before reading them back.
template <class T>
void roundTrip(T value, ByteOrder order, const Bytes& want) {
  Bytes buf(sizeof(T) + 2, 0xEE);
  ASSERT_TRUE(gvPutBytes(std::span<uint8_t>(buf), 1, order, value));
  EXPECT_EQ(Bytes(buf.begin() + 1, buf.end() - 1), want);
  EXPECT_EQ(buf.front(), 0xEE);  // nothing outside the value is written
  EXPECT_EQ(buf.back(), 0xEE);
  T back{};
  ASSERT_TRUE(gvGetBytes(std::span<const uint8_t>(buf), 1, order, back));
  if constexpr (std::is_floating_point_v<T>) {
    // NaN compares unequal even to itself, so the final equality check would fail; the byte
    // comparison above has already pinned its exact bits.
    if (std::isnan(value)) {
      EXPECT_TRUE(std::isnan(back));
      return;
    }
  }
  EXPECT_EQ(back, value);
}
}  // namespace

TEST(Bytes, KnownEncodingsInBothOrders) {
  roundTrip<uint16_t>(0x1234, ByteOrder::Little, {0x34, 0x12});
  roundTrip<uint16_t>(0x1234, ByteOrder::Big, {0x12, 0x34});
  roundTrip<int16_t>(-2, ByteOrder::Little, {0xFE, 0xFF});
  roundTrip<int16_t>(-32768, ByteOrder::Big, {0x80, 0x00});
  roundTrip<uint32_t>(0xDEADBEEF, ByteOrder::Little, {0xEF, 0xBE, 0xAD, 0xDE});
  roundTrip<uint32_t>(0xDEADBEEF, ByteOrder::Big, {0xDE, 0xAD, 0xBE, 0xEF});
  roundTrip<int32_t>(-1, ByteOrder::Big, {0xFF, 0xFF, 0xFF, 0xFF});
  roundTrip<int32_t>(std::numeric_limits<int32_t>::min(), ByteOrder::Little, {0, 0, 0, 0x80});
  roundTrip<float>(1.0f, ByteOrder::Little, {0x00, 0x00, 0x80, 0x3F});
  // -2.5 is -1.25 times 2: sign bit 1, biased exponent 128 and fraction 0.25 give 0xC0200000.
  roundTrip<float>(-2.5f, ByteOrder::Big, {0xC0, 0x20, 0x00, 0x00});
  roundTrip<double>(1.0, ByteOrder::Big, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
  // -0.0 == 0.0 holds, so only the byte comparison can catch a lost sign bit.
  roundTrip<double>(-0.0, ByteOrder::Little, {0, 0, 0, 0, 0, 0, 0, 0x80});
  roundTrip<double>(std::numeric_limits<double>::infinity(), ByteOrder::Big,
                    {0x7F, 0xF0, 0, 0, 0, 0, 0, 0});
  roundTrip<double>(std::numeric_limits<double>::quiet_NaN(), ByteOrder::Little,
                    {0, 0, 0, 0, 0, 0, 0xF8, 0x7F});
  // The smallest subnormal has just its lowest bit set, so a conversion that flushed subnormals to
  // zero would show here.
  roundTrip<float>(std::numeric_limits<float>::denorm_min(), ByteOrder::Big, {0, 0, 0, 1});
}

TEST(Bytes, AccessPastTheEndFailsAndTouchesNothing) {
  const std::array<uint8_t, 5> data{1, 2, 3, 4, 5};
  std::span<const uint8_t> s(data);
  uint32_t v = 77;
  // Offset 1 is the last one that fits: 1 + 4 reaches exactly the span's size of 5.
  EXPECT_TRUE(gvGetBytes(s, 1, ByteOrder::Little, v));
  EXPECT_EQ(v, 0x05040302u);
  // Set again so that the check after the three failing reads proves that none of them stored
  // anything.
  v = 77;
  EXPECT_FALSE(gvGetBytes(s, 2, ByteOrder::Little, v));
  EXPECT_FALSE(gvGetBytes(s, 5, ByteOrder::Little, v));
  // Adding the value's 4 bytes to this offset wraps round to 3, which a plain "offset + size <= 5"
  // test would accept.
  EXPECT_FALSE(gvGetBytes(s, std::size_t(-1), ByteOrder::Little, v));  // no wrap-around
  EXPECT_EQ(v, 77u);
  double d = 9;
  EXPECT_FALSE(gvGetBytes(s, 0, ByteOrder::Big, d));
  EXPECT_EQ(d, 9);
  EXPECT_FALSE(gvGetBytes(std::span<const uint8_t>(), 0, ByteOrder::Big, v));

  std::array<uint8_t, 3> out{9, 9, 9};
  EXPECT_FALSE(gvPutBytes(std::span<uint8_t>(out), 0, ByteOrder::Big, uint32_t(1)));
  // One of the two bytes would fit at offset 2; the comparison below shows that not even that one
  // is written.
  EXPECT_FALSE(gvPutBytes(std::span<uint8_t>(out), 2, ByteOrder::Big, uint16_t(1)));
  EXPECT_EQ(out, (std::array<uint8_t, 3>{9, 9, 9}));
  EXPECT_TRUE(gvPutBytes(std::span<uint8_t>(out), 1, ByteOrder::Big, uint16_t(0x0102)));
  EXPECT_EQ(out, (std::array<uint8_t, 3>{9, 1, 2}));
}

TEST(Bytes, CharBuffersAndFixedViews) {
  const char raw[] = "\x01\x00\x00\x00\x00\x00\xF0\x3F";
  // The length of 8 leaves out the literal's terminating NUL. The byte 0xF0 is negative where char
  // is signed, so a decoder that sign-extended it would spoil the higher bytes.
  std::span<const char> s(raw, 8);
  int32_t i = 0;
  ASSERT_TRUE(gvGetBytes(s, 0, ByteOrder::Little, i));
  EXPECT_EQ(i, 1);
  // The eight bytes form 0x3FF0000000000001, one unit in the last place above 1.0.
  EXPECT_EQ(gvF64(s.first<8>(), ByteOrder::Little), 1.0000000000000002);
  EXPECT_EQ(gvI32(s.first<4>(), ByteOrder::Big), 0x01000000);
  EXPECT_EQ(gvU16(s.subspan<6, 2>(), ByteOrder::Big), 0xF03Fu);
  EXPECT_EQ(gvI16(s.subspan<6, 2>(), ByteOrder::Little), int16_t(0x3FF0));
  EXPECT_EQ(gvU32(s.first<4>(), ByteOrder::Little), 1u);
  // Bytes 4 to 7 read as 0x3FF00000: exponent 0 and fraction 0.875, hence 1.875.
  EXPECT_EQ(gvF32(s.subspan<4, 4>(), ByteOrder::Little), 1.875f);
  const std::byte one[] = {std::byte{0x3F}, std::byte{0x80}, std::byte{0}, std::byte{0}};
  EXPECT_EQ(gvF32(std::span<const std::byte, 4>(one), ByteOrder::Big), 1.0f);
}

TEST(Bytes, ReaderAndWriterWalkARecordAndStopAtItsEnd) {
  // The record takes 2 + 4 + 8 = 14 bytes; the fifteenth is spare, so the next two-byte put runs
  // out of room halfway.
  std::array<uint8_t, 15> buf{};
  ByteWriter w(std::span<uint8_t>(buf), ByteOrder::Big);
  EXPECT_TRUE(w.put(uint16_t(7)));
  EXPECT_TRUE(w.put(int32_t(-3)));
  EXPECT_TRUE(w.put(2.0));
  EXPECT_EQ(w.pos(), 14u);
  EXPECT_FALSE(w.put(uint16_t(1)));  // one byte left
  EXPECT_FALSE(w.ok());
  // A single byte would still fit, so its refusal can come only from the earlier failure.
  const uint8_t tail[] = {0x55};
  EXPECT_FALSE(w.bytes(tail));  // sticky: nothing more is written after a failure
  EXPECT_EQ(buf[14], 0);

  ByteReader r(std::span<const uint8_t>(buf), ByteOrder::Big);
  uint16_t a = 0;
  int32_t b = 0;
  double c = 0;
  // && evaluates left to right, so the reads follow the order in which the values were written.
  EXPECT_TRUE(r.get(a) && r.get(b) && r.get(c));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(c, 2.0);
  EXPECT_EQ(r.remaining(), 1u);
  float f = 4;
  EXPECT_FALSE(r.get(f));
  EXPECT_EQ(f, 4);
  EXPECT_FALSE(r.bytes(std::span<uint8_t>()));  // sticky: even an empty read fails now
  EXPECT_FALSE(r.ok());

  // seek, skip and raw bytes; the order may change within one record.
  ByteReader r2(std::span<const uint8_t>(buf), ByteOrder::Big);
  // Steps over the uint16_t, so the four raw bytes that follow are the big-endian form of -3.
  EXPECT_TRUE(r2.skip(2));
  std::array<uint8_t, 4> four{};
  EXPECT_TRUE(r2.bytes(four));
  EXPECT_EQ(four, (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFD}));
  EXPECT_TRUE(r2.seek(0));
  // The stored bytes 00 07 now read as 0x0700 instead of 7.
  r2.setOrder(ByteOrder::Little);
  EXPECT_TRUE(r2.get(a));
  EXPECT_EQ(a, 0x0700);
  // 16 is one past the buffer's size of 15.
  EXPECT_FALSE(r2.seek(16));
  EXPECT_FALSE(r2.ok());
  // A fresh reader is needed because r2 has already failed. Two bytes are available at its start,
  // so the get after the bad skip fails only through the sticky state.
  ByteReader r3(std::span<const uint8_t>(buf), ByteOrder::Big);
  EXPECT_FALSE(r3.skip(16));
  uint16_t untouched = 9;
  EXPECT_FALSE(r3.get(untouched));
  EXPECT_EQ(untouched, 9);
}
