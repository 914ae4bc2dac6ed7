// NUL-terminated bridges of the upper-case function handlers: each argument goes in with its
// own length (a missing one as a single blank), the handler fills a blank-padded result of
// 1025 characters, and the first length-word characters come back NUL-terminated.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/fstrings.h"
#include "zml/funsys/funsys.h"

namespace {
// A null or empty argument goes in as one blank, so no handler gets a field of length 0 through
// here; other text goes in without its NUL.
CText arg(const char* t) {
  if (!t || !*t) return Field::of(" ");
  return CText(t, std::strlen(t));
}
// Runs the handler on a 1025-character field and converts its result.
template <typename Call>
int32_t run(char* result, int32_t& length, Call call) {
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  // The length word goes both ways: the handler is told 1025 and puts the length of its result
  // there.
  length = kFunResultSize;
  int32_t status = 0;
  call(Text(field.data(), field.size()), length, status);
  // Clamped to 0 to 1024, so a handler that leaves the length at 1025 gives 1024 characters and
  // the closing NUL still fits a caller's buffer of 1025.
  auto n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, kFunResultSize - 1));
  // A null result is allowed; the length and the status still come back.
  if (result) {
    std::memcpy(result, field.data(), n);
    result[n] = '\0';
  }
  length = static_cast<int32_t>(n);
  return status;
}
}  // namespace

int32_t funmodC(const char* a, const char* b, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNMOD(arg(a), arg(b), r, l, s); });
}
int32_t funclcC(const char* e, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNCLC(arg(e), r, l, s); });
}
int32_t funtctC(const char* a, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNTCT(arg(a), r, l, s); });
}
int32_t funrndC(const char* a, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNRND(arg(a), r, l, s); });
}
int32_t funmt2C(int32_t code, const char* a, const char* b, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNMT2(code, arg(a), arg(b), r, l, s); });
}
int32_t funtypC(const char* a, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNTYP(arg(a), r, l, s); });
}
int32_t funanrC(const char* a, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNANR(arg(a), r, l, s); });
}
int32_t funxy2C(int32_t code, const char* x1, const char* y1, const char* x2, const char* y2, char* result,
                int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) {
    FUNXY2(code, arg(x1), arg(y1), arg(x2), arg(y2), r, l, s);
  });
}
int32_t funlcsC(const char* a, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNLCS(arg(a), r, l, s); });
}
int32_t funucsC(const char* a, char* result, int32_t& length) {
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) { FUNUCS(arg(a), r, l, s); });
}
int32_t funquoC(const char* a, char* result, int32_t& length) {
  std::string t = a ? a : "";
  // The text goes in with its true length and not through arg, so an empty or null one reaches
  // FUNQUO as length 0 rather than as a blank.
  return run(result, length, [&](Text r, int32_t& l, int32_t& s) {
    FUNQUO(Field::of(t), static_cast<int32_t>(t.size()), r, l, s);
  });
}

int32_t evlhlpC(int32_t code, int argc, const char* const* argv, char* result, int32_t& length) {
  int32_t width = 80;
  char* block = make_fstrings(argc, argv, width);
  // Without a block nothing is called, and the result and length stay as the caller had them.
  if (!block) return -1;
  // At least one element, so that data() points at something when argc is 0.
  std::vector<int32_t> lengths(static_cast<std::size_t>(std::max(argc, 1)), 1);
  // The true lengths go beside the block, whose items share one width; no argv entry may be null
  // here.
  for (int i = 0; i < argc; ++i) lengths[static_cast<std::size_t>(i)] = static_cast<int32_t>(std::strlen(argv[i]));
  int32_t count = argc;
  // Read before run starts, because run writes 1025 into the same length word. The call below puts
  // the caller's capacity, at most 1025, back as the handler's limit.
  int32_t capacity = std::clamp<int32_t>(length, 0, kFunResultSize);
  int32_t status = run(result, length, [&](Text r, int32_t& l, int32_t& s) {
    l = capacity;
    EVLHLP(code, block, width, lengths.data(), count, r, l, s);
  });
  free_fstrings(block);
  return status;
}
