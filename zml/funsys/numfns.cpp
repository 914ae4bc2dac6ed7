// The numeric ZML functions and the random-number generator with its seed store.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvbase/tokens.h"
#include "platform/gvfeat/tblexpr.h"
#include "zml/funsys/funsys.h"

namespace {

// The significant part of a field written into the result; -1 when it does not fit.
void putResult(CText text, Text result, int32_t& length, int32_t& status) {
  std::string_view v = Field::view(text);
  // A text that does not fit is not cut: result stays untouched and length becomes 0.
  if (v.size() > result.size()) {
    status = -1;
    length = 0;
    return;
  }
  Field::set(result, v);
  length = static_cast<int32_t>(v.size());
  status = 0;
}
void putResult(const std::string& text, Text result, int32_t& length, int32_t& status) {
  putResult(Field::of(text), result, length, status);
}

// Copies the argument into an n-character field, right-justified.
template <std::size_t N>
Chars<N> justified(CText arg) {
  Chars<N> f(Field::view(arg).substr(0, N));
  CHRJST(f, static_cast<int32_t>(N), 1);
  return f;
}

// Value is meaningful only when this returns true. The whole field must convert, so "7.5" is
// refused and not cut to 7.
bool readInt(CText arg, int32_t& value) {
  Chars<10> f = justified<10>(arg);
  int32_t st = 0;
  DECINT(f, value, st);
  return st == 0;
}

bool readNumber(CText f, double& value) {
  int32_t st = 0;
  DECSTR(f, value, st);
  // Infinity and NaN are refused here, so the range checks and comparisons in the callers work on
  // ordinary numbers.
  return st == 0 && std::isfinite(value);
}

// The largest int32_t, which a double holds exactly. It is used with both signs, so -2147483648
// counts as out of range.
constexpr double kIntMax = 2147483647.0;

// A value of 0 means that no seed is stored, and RNDGET then turns to the clock.
struct Seed {
  int32_t value = 0;
  void (*hook)() = nullptr;
};
Seed& seed() {
  static Seed s;
  return s;
}
// Only the value is cleared; a hook set through funSetSeedHook survives the reset.
void seedReset() { seed().value = 0; }

}  // namespace

GAV_REGISTER_RESET("random seed", seedReset);

void FUNCLC(CText expression, Text result, int32_t& length, int32_t& status) {
  length = 0;
  // Status starts as failure, so each early return below reports 1 without setting it again.
  status = 1;
  int32_t handle = 0, type = 0, st = 0;
  tblTranslateKept(expression, handle, type, st);
  if (st != 0) return;
  if (type == kTblCharacter) {
    NONFTL(Field::of("Character expressions are not supported"));
    return;
  }
  double value = 0;
  char record[4] = {0, 0, 0, 0};
  TBLEVL(handle, record, value, st);
  if (st != 0) return;
  if (type == kTblNumeric) {
    Chars<128> text;
    CHRDBL(value, text);
    // A leading asterisk marks a value that could not be written as a number, as with the product
    // 1D300 * 1D300.
    if (text.c[0] == '*') {
      NONFTL(Field::of("Error converting floating point value"));
      return;
    }
    return putResult(text, result, length, status);
  }
  // Whatever is neither character nor numeric is taken as a logical value, with 1.0 standing for
  // true.
  putResult(std::string(value == 1.0 ? ".TRUE." : ".FALSE."), result, length, status);
}

// Status 1 blames the first argument and 2 the second, a zero divisor included. The sign follows
// the dividend, so -7 and 3 give -1.
void FUNMOD(CText a, CText b, Text result, int32_t& length, int32_t& status) {
  length = 0;
  int32_t x = 0, y = 0;
  if (!readInt(a, x)) return void(status = 1);
  if (!readInt(b, y) || y == 0) return void(status = 2);
  Chars<32> text;
  int32_t n = 0;
  // The remainder of a division truncated towards zero (INT_MIN % -1 is 0).
  CHRINT(y == -1 ? 0 : x % y, text, n);
  putResult(text, result, length, status);
}

namespace {
void roundOrTruncate(bool round, CText a, Text result, int32_t& length, int32_t& status) {
  length = 0;
  double v = 0;
  if (round) {
    Chars<20> f = justified<20>(a);
    if (!readNumber(f, v)) return void(status = 1);
  } else if (!readNumber(a, v)) {
    return void(status = 1);
  }
  // The range is checked before the cast, because converting a double outside int32_t is
  // undefined. 3000000000 therefore ends with status 2.
  if (v > kIntMax || v < -kIntMax) return void(status = 2);
  // Adding a half away from zero and then truncating rounds halves outwards: 2.5 becomes 3.0 and
  // gives 3, -2.5 becomes -3.0 and gives -3.
  if (round) v = v >= 0 ? v + 0.5 : v - 0.5;
  auto whole = static_cast<int32_t>(std::clamp(std::trunc(v), -kIntMax, kIntMax));
  Chars<11> text;
  int32_t n = 0;
  CHRINT(whole, text, n);
  putResult(text, result, length, status);
}
}  // namespace

void FUNRND(CText a, Text result, int32_t& length, int32_t& status) {
  roundOrTruncate(true, a, result, length, status);
}
void FUNTCT(CText a, Text result, int32_t& length, int32_t& status) {
  roundOrTruncate(false, a, result, length, status);
}

void FUNMT2(int32_t code, CText a, CText b, Text result, int32_t& length, int32_t& status) {
  length = 0;
  double x = 0, y = 0;
  if (!readNumber(justified<32>(a), x)) return void(status = 1);
  if (!readNumber(justified<32>(b), y)) return void(status = 2);
  double v = 0;
  if (code == 2) {
    v = std::min(x, y);
  } else if (code == 3) {
    v = std::max(x, y);
  } else {
    // Codes other than 2 and 3 take the arc tangent of x over y, so 1 and 0 give half pi. Two
    // zeros have no direction and are answered with 0.
    v = x == 0 && y == 0 ? 0 : std::atan2(x, y);
  }
  Chars<32> text;
  CHRDBL(v, text);
  putResult(text, result, length, status);
}

// Returns 0 on success, 1 for a bad argument or unknown code, -6 for a result out of range and -1
// when the text does not fit. Result is written only on success.
int32_t funMath(int32_t code, const char* arg, char* result, int32_t capacity) {
  char field[34];
  std::size_t n = std::min<std::size_t>(std::strlen(arg), 33);
  std::memcpy(field, arg, n);
  field[n] = '\0';
  chrjstC(field, 1, 33);
  if (chrtypC(field, 33) != 1) return 1;
  // strtod does not know the exponent letters D and Q, so they become E: "1D2" is read as 100. The
  // loop stops at the terminator, which strchr would otherwise find as a match.
  for (char* p = field; *p; ++p)
    if (std::strchr("DdQq", *p)) *p = 'E';
  double x = std::strtod(field, nullptr);
  if ((code == 4 || code == 5) && std::fabs(x) > 1) return 1;
  if ((code == 7 || code == 10 || code == 11) && x < 0) return 1;
  // Both error indicators keep old values until cleared, so an earlier failure would otherwise be
  // blamed on this call.
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  double v = 0;
  switch (code) {
    case 1: v = std::sin(x); break;
    case 2: v = std::cos(x); break;
    case 3: v = std::tan(x); break;
    case 4: v = std::asin(x); break;
    case 5: v = std::acos(x); break;
    case 6: v = std::atan(x); break;
    case 7: v = std::sqrt(x); break;
    case 8: v = std::fabs(x); break;
    case 9: v = std::exp(x); break;
    case 10: v = std::log(x); break;
    case 11: v = std::log10(x); break;
    default: return 1;
  }
  if (errno == EDOM || std::fetestexcept(FE_INVALID) || std::isnan(v)) return 1;
  // Reached only after invalid operations have been sorted out. The exponential of 1000 overflows
  // and the logarithm of 0 is a pole, and both give -6.
  if (errno == ERANGE || std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO) || std::isinf(v)) return -6;
  char text[34];
  chrdblC(v, text, sizeof text);
  // Equality is refused as well, because the terminator needs one more byte.
  if (static_cast<int32_t>(std::strlen(text)) >= capacity) return -1;
  std::strcpy(result, text);
  return 0;
}

void FUNANR(CText a, Text result, int32_t& length, int32_t& status) {
  length = 0;
  double angle = 0;
  int32_t st = 0;
  CHRSAN(a, 0, 0, 0, angle, st);
  if (st != 0) return void(status = 1);
  Chars<32> text;
  CHRDBL(angle, text);
  putResult(text, result, length, status);
}

void FUNXY2(int32_t code, CText x1, CText y1, CText x2, CText y2, Text result, int32_t& length,
            int32_t& status) {
  length = 0;
  CText args[4] = {x1, y1, x2, y2};
  double v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    std::string_view s = Field::view(args[i]);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // Each argument must be a single number, so "1,2" is refused. The status is the argument's
    // position from 1 to 4.
    if (s.empty() || s.find_first_of(" ,") != std::string_view::npos)
      return void(status = i + 1);
    Chars<21> f(s.substr(0, 21));
    if (!readNumber(f, v[i])) return void(status = i + 1);
  }
  double dx = v[2] - v[0], dy = v[3] - v[1], r = 0;
  if (code == 1) {
    r = std::sqrt(dx * dx + dy * dy);
  } else if (code == 2) {
    // The angle runs from the first point to the second, anticlockwise from the positive x axis.
    // Identical points give 0.
    r = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
  } else {
    FATAL(Field::of("Invalid CODE (FUNXY2)"));
    return void(status = 1);
  }
  Chars<32> text;
  CHRDBL(r, text);
  putResult(text, result, length, status);
}

// Advances the state in place and returns a fraction from 0 up to but not including 1. The same
// state gives the same fraction.
double rndStep(uint32_t& s) {
  s = s * 663608921u + 1u;
  // k1 lies in 15 to 31 and k2 in 0 to 15, so both shifts stay below the 32-bit width.
  uint32_t k1 = s % 17 + 15, k2 = s % 16;
  if (((s >> k1) & 1u) != ((s >> k2) & 1u)) s ^= 1u;
  // Clearing the top bit lets the state pass through the int32_t seed store without turning
  // negative, and keeps the quotient below 1.
  s &= 0x7fffffffu;
  return static_cast<double>(s) / 2147483648.0;
}

// A clock value is returned but not stored; derived set to 1 tells the caller that it has not been
// through the generator.
void RNDGET(int32_t& value, int32_t& derived) {
  derived = 0;
  value = seed().value;
  if (value != 0) return;
  // Derived from the clock: second x minute + day x 100000 + hundredths since midnight.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t t = ts.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  // The largest sum is below 12 million, well within int32_t, and the day term keeps it above 0.
  int32_t hundredths = (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 100 +
                       static_cast<int32_t>(ts.tv_nsec / 10000000);
  value = tm.tm_sec * tm.tm_min + tm.tm_mday * 100000 + hundredths;
  derived = 1;
}

void RNDSET(int32_t value) {
  // The value is stored before the hook runs, so a hook that reads the seed sees the new one.
  seed().value = value;
  if (seed().hook) seed().hook();
}

void funSetSeedHook(void (*hook)()) { seed().hook = hook; }

namespace {
// Turns a plain seed into a generator state: it is multiplied by 8 and stepped once with the
// fraction discarded. Seed 7 enters that step as 56.
uint32_t prepared(int64_t s) {
  uint32_t state = static_cast<uint32_t>(static_cast<uint64_t>(s < 0 ? -s : s) * 8u);
  rndStep(state);
  return state;
}
bool readSigned(const char* a, int64_t& v) {
  char* end = nullptr;
  errno = 0;
  // Parsing in 64 bits lets 2147483648 be seen as too large instead of wrapping. Text left over
  // after the digits is refused too.
  long long x = std::strtoll(a, &end, 10);
  if (end == a || *end != '\0' || errno == ERANGE || x < 0 || x > 2147483647) return false;
  v = x;
  return true;
}
bool readUnsigned(const char* a, int64_t& v) {
  if (*a == '-') return false;
  return readSigned(a, v);
}
}  // namespace

int32_t funRandom(int argc, const char* const* argv, char* result, int32_t capacity) {
  // A seed of -1 means none was given; readSigned accepts no negative number, so the two cannot be
  // confused.
  int64_t s = -1, low = 0, high = 2147483647;
  if (argc == 1 || argc == 3) {
    if (!readSigned(argv[0], s)) return 1;
  }
  if (argc >= 2) {
    // With three arguments the seed comes first and the bounds move up one place, and the error
    // returns follow that position.
    int first = argc == 3 ? 1 : 0;
    if (!readUnsigned(argv[first], low)) return first + 1;
    if (!readUnsigned(argv[first + 1], high)) return first + 2;
  }
  if (high < low) std::swap(low, high);
  uint32_t state = 0;
  if (s >= 0) {
    state = prepared(s);
  } else {
    int32_t stored = 0, derived = 0;
    RNDGET(stored, derived);
    // A stored state is continued as it stands, while a clock value must first be prepared like a
    // seed given by the user.
    state = derived ? prepared(stored) : static_cast<uint32_t>(stored);
  }
  double f = rndStep(state);
  RNDSET(static_cast<int32_t>(state));
  // The fraction is below 1, so the result cannot pass high: with 1 and 10, a fraction of 0.95
  // gives 1 + floor(9.5) = 10. The bounds are 64-bit, so high + 1 does not overflow.
  auto value = static_cast<int32_t>(static_cast<double>(low) +
                                    std::floor(static_cast<double>(high + 1 - low) * f));
  std::string text(static_cast<std::size_t>(std::max(capacity - 1, 0)), ' ');
  int32_t n = 0;
  CHRINT(value, Text(text.data(), text.size()), n);
  if (n >= capacity || text[0] == '*') return -1;
  std::memcpy(result, text.data(), static_cast<std::size_t>(n));
  result[n] = '\0';
  return 0;
}
