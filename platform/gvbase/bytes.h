// The byte codec: 16- and 32-bit integers and IEEE reals (32 and 64 bits) in little- or
// big-endian order, read from and written to a span that bounds every access. A read or write
// past the end fails (false, the value or the buffer untouched) instead of touching memory
// beyond the data. Works the same on any host order.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

enum class ByteOrder { Little, Big };

// The types the codec carries.
template <class T>
concept CodecValue = std::is_same_v<T, uint16_t> || std::is_same_v<T, int16_t> ||
                     std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t> ||
                     std::is_same_v<T, float> || std::is_same_v<T, double>;
// Spans of char, unsigned char, std::byte or uint8_t all read as bytes.
template <class B>
concept ByteLike = sizeof(B) == 1 && (std::is_integral_v<B> || std::is_same_v<B, std::byte>);

namespace gvbytes {
template <class T>
using Bits = std::conditional_t<sizeof(T) == 2, uint16_t,
                                std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;

template <CodecValue T, ByteLike B>
T decode(const B* p, ByteOrder order) {
  Bits<T> v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    std::size_t k = order == ByteOrder::Little ? sizeof(T) - 1 - i : i;
    v = static_cast<Bits<T>>((v << 8) | static_cast<uint8_t>(p[k]));
  }
  return std::bit_cast<T>(v);
}

template <CodecValue T, ByteLike B>
void encode(B* p, T value, ByteOrder order) {
  auto v = std::bit_cast<Bits<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    std::size_t k = order == ByteOrder::Little ? i : sizeof(T) - 1 - i;
    p[k] = static_cast<B>(static_cast<uint8_t>(v & 0xFFu));
    v = static_cast<Bits<T>>(v >> 8);
  }
}
}  // namespace gvbytes

// The value at byte offset `at`; false when the span does not hold all of it.
template <CodecValue T, ByteLike B>
bool gvGetBytes(std::span<const B> data, std::size_t at, ByteOrder order, T& value) {
  if (at > data.size() || data.size() - at < sizeof(T)) return false;
  value = gvbytes::decode<T>(data.data() + at, order);
  return true;
}
template <CodecValue T, ByteLike B>
bool gvGetBytes(std::span<B> data, std::size_t at, ByteOrder order, T& value) {
  return gvGetBytes(std::span<const B>(data), at, order, value);
}
// Stores the value at byte offset `at`; false when it does not fit.
template <CodecValue T, ByteLike B>
bool gvPutBytes(std::span<B> data, std::size_t at, ByteOrder order, T value) {
  if (at > data.size() || data.size() - at < sizeof(T)) return false;
  gvbytes::encode(data.data() + at, value, order);
  return true;
}

// Fixed-size views: the bound is checked when the span is made (a std::span<const B, 4> holds
// exactly four bytes), so these cannot fail.
template <ByteLike B>
uint16_t gvU16(std::span<const B, 2> b, ByteOrder order) {
  return gvbytes::decode<uint16_t>(b.data(), order);
}
template <ByteLike B>
int16_t gvI16(std::span<const B, 2> b, ByteOrder order) {
  return gvbytes::decode<int16_t>(b.data(), order);
}
template <ByteLike B>
uint32_t gvU32(std::span<const B, 4> b, ByteOrder order) {
  return gvbytes::decode<uint32_t>(b.data(), order);
}
template <ByteLike B>
int32_t gvI32(std::span<const B, 4> b, ByteOrder order) {
  return gvbytes::decode<int32_t>(b.data(), order);
}
template <ByteLike B>
float gvF32(std::span<const B, 4> b, ByteOrder order) {
  return gvbytes::decode<float>(b.data(), order);
}
template <ByteLike B>
double gvF64(std::span<const B, 8> b, ByteOrder order) {
  return gvbytes::decode<double>(b.data(), order);
}

// A cursor over a span for reading records field by field. The first read that does not fit
// fails, leaves its value untouched and makes every later read fail too, so a caller may read
// a whole record and test ok() once.
template <ByteLike B>
class ByteReader {
 public:
  ByteReader(std::span<const B> data, ByteOrder order) : data_(data), order_(order) {}
  template <CodecValue T>
  bool get(T& value) {
    if (!ok_ || !gvGetBytes(data_, pos_, order_, value)) return ok_ = false;
    pos_ += sizeof(T);
    return true;
  }
  // Copies n bytes out (a text field, padding).
  bool bytes(std::span<B> out) {
    if (!ok_ || remaining() < out.size()) return ok_ = false;
    if (!out.empty()) std::memcpy(out.data(), data_.data() + pos_, out.size());
    pos_ += out.size();
    return true;
  }
  bool skip(std::size_t n) {
    if (!ok_ || remaining() < n) return ok_ = false;
    pos_ += n;
    return true;
  }
  bool seek(std::size_t at) {
    if (!ok_ || at > data_.size()) return ok_ = false;
    pos_ = at;
    return true;
  }
  void setOrder(ByteOrder order) { order_ = order; }
  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }

 private:
  std::span<const B> data_;
  ByteOrder order_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};
template <ByteLike B>
ByteReader(std::span<B>, ByteOrder) -> ByteReader<std::remove_const_t<B>>;

// The writing twin: fills a caller's buffer field by field, failing as the reader does.
template <ByteLike B>
class ByteWriter {
 public:
  ByteWriter(std::span<B> data, ByteOrder order) : data_(data), order_(order) {}
  template <CodecValue T>
  bool put(T value) {
    if (!ok_ || !gvPutBytes(data_, pos_, order_, value)) return ok_ = false;
    pos_ += sizeof(T);
    return true;
  }
  bool bytes(std::span<const B> in) {
    if (!ok_ || data_.size() - pos_ < in.size()) return ok_ = false;
    if (!in.empty()) std::memcpy(data_.data() + pos_, in.data(), in.size());
    pos_ += in.size();
    return true;
  }
  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }

 private:
  std::span<B> data_;
  ByteOrder order_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};
