// Parameter value prompts: one routine per kind of value (angle, number, scale factor, choice)
// that asks for it (mode 1), reports it (mode 2) or writes it as a projection-file line (mode 3).
// The parameter's description is the current prompt text, read back through ZMLCHS 5003.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "gavlib/angles/angles.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "project/projectsys/projectsys.h"

namespace {
// As written: neither is the full-precision value, and they are not exact inverses. Angles
// already stored in projection files depend on them.
constexpr double kRadToDeg = 57.29577951308;

constexpr int32_t kPromptVariable = 5003;

bool radianSlot(int32_t code) { return code == 10 || code > 20; }

// The description of the parameter: the current prompt text.
template <std::size_t N>
void description(Chars<N>& desc) {
  int32_t var = kPromptVariable, len = 0;
  ZMLCHS(var, desc, len);
}

template <std::size_t N>
void setPrompt(const Chars<N>& text) {
  int32_t len = static_cast<int32_t>(N);
  ZMLPRM(text, len);
}

// Writes one report line; -1 when the report cannot take it.
int32_t report(CText line) {
  int32_t st = 0;
  P23WRT(line, 0, st);
  return st == 0 ? 0 : -1;
}

// Writes the whole blank-padded line as one record on the unit.
int32_t writeRecord(int32_t unit, CText line) {
  return gvUnitWrite(unit, std::string_view(line.data(), line.size())) == 0 ? 0 : -1;
}

// The shared body of PRJPDB and PRJPSF: a plain number shown with `decimals` decimals.
void number(int32_t parserMode, double& value, int32_t mode, int32_t unit, int32_t decimals,
            int32_t& status) {
  Chars<72> desc;
  Chars<32> num;
  Chars<72> line;
  if (mode == 1) {
    description(desc);
    CHRNUM(value, decimals, num);
    MESCHR(desc, 49);
    MESCHR(num, 13);
    MESSUB("%1,49% [ %2,-13% ] ", line);
    setPrompt(line);
    int32_t kind = 0, st = 0;
    PRSPEK(parserMode, kind, st);
    if (st != 0) {
      status = -1;
      return;
    }
    if (kind == kTokEndOfLine) {
      PRSCLK();
    } else {
      double v = 0;
      PRSDBL(1, v, st);
      if (st != 0) {
        status = -1;
        return;
      }
      value = v;
    }
    setPrompt(desc);
    status = 0;
    return;
  }
  if (mode == 2) {
    description(desc);
    CHRNUM(value, decimals, num);
    MESCHR(desc, 54);
    MESCHR(num, 13);
    MESSUB("%1,54% %2,-13%", line);
    status = report(line);
    return;
  }
  if (mode == 3 && unit > 0) {
    description(desc);
    CHRNUM(value, decimals, num);
    MESCHR(desc, 50);
    MESCHR(num, 0);
    MESSUB("%2% /* %1%", line);
    status = writeRecord(unit, line);
    return;
  }
  status = -1;
}

// Degrees, minutes and seconds typed as three tokens on the line; false after its message.
bool readDms(double& value) {
  Chars<80> text;
  int32_t len = 0, st = 0, deg = 0, dst = 0;
  PRSSTR(1, text, len, st);
  bool negative = text.c[0] == '-';
  if (st == 0) DECINT(text, deg, dst);
  if (st != 0 || dst != 0) {
    NONFTL("Error parsing degrees");
    return false;
  }
  int32_t minutes = 0;
  PRSINT(1, minutes, st);
  if (st != 0 || minutes < 0 || minutes > 60) {
    NONFTL("Error parsing minutes of degree");
    return false;
  }
  float seconds = 0;
  PRSRL(1, seconds, st);
  if (st != 0 || seconds < 0 || seconds > 60) {
    NONFTL("Error parsing seconds of degree");
    return false;
  }
  double v = std::fabs(static_cast<double>(deg)) * 10000.0 + minutes * 100.0 + seconds;
  value = (deg < 0 || negative) ? -v : v;
  return true;
}
}  // namespace

void PRJDMF(const int32_t& code, const double& angle, Text field, const int32_t& length) {
  bool neg = angle < 0;
  double a = std::fabs(angle);
  if (radianSlot(code)) PRJRDM(a);
  double d = std::fabs(std::trunc(a / 10000.0));
  double r = a - d * 10000.0;
  double m = std::fabs(std::trunc(r / 100.0));
  double s = std::fabs(r - m * 100.0);
  MESCHR(Field::of(neg ? "-" : " "), 1);
  // Whole numbers shown without decimals, so that no angle can overflow an integer.
  MESDBL(d, 0);
  MESDBL(m, 0);
  MESDBL(s, 3);
  std::size_t n = std::min<std::size_t>(field.size(), length > 0 ? static_cast<std::size_t>(length) : 0);
  MESSUB("%1%%2% %3,-2% %4,-6%", field.first(n));
}

void PRJPDM(const int32_t& parserMode, const int32_t& code, double& value, const int32_t& mode,
            const int32_t& unit, int32_t& status) {
  Chars<80> desc;
  Chars<80> shown;
  Chars<80> line;
  if (mode == 1) {
    double keep = value;
    description(desc);
    PRJDMF(code, value, shown, 80);
    MESCHR(desc, 49);
    MESCHR(shown, 13);
    MESSUB("%1,49% [ %2,-13% ] ", line);
    setPrompt(line);
    int32_t kind = 0, st = 0;
    PRSPEK(parserMode, kind, st);
    if (st != 0) {
      status = -1;
      return;
    }
    if (kind == kTokEndOfLine) {
      PRSCLK();
      // The family turns a radian slot's answer from packed form back into radians.
      if (radianSlot(code)) {
        PRJRDM(keep);
        value = keep;
      }
      status = 0;
      return;
    }
    if (kind == kTokReal) {
      double deg = 0;
      PRSDBL(1, deg, st);
      if (st != 0) {
        status = -1;
        return;
      }
      double v = deg / kRadToDeg;
      PRJRDM(v);
      value = v;
      status = 0;
      return;
    }
    double v = 0;
    if (!readDms(v)) {
      status = -1;
      return;
    }
    value = v;
    status = 0;
    return;
  }
  if (mode == 2) {
    description(desc);
    PRJDMF(code, value, shown, 80);
    MESCHR(desc, 54);
    MESCHR(shown, 13);
    MESSUB("%1,54% %2,-13%", line);
    status = report(line);
    return;
  }
  if (mode == 3 && unit > 0) {
    description(desc);
    PRJDMF(code, value, shown, 80);
    MESCHR(desc, 40);
    MESCHR(shown, 0);
    MESSUB("%2% /* %1%", line);
    status = writeRecord(unit, line);
    return;
  }
  status = -1;
}

void PRJPDB(const int32_t& parserMode, double& value, const int32_t& mode, const int32_t& unit,
            int32_t& status) {
  number(parserMode, value, mode, unit, 5, status);
}

void PRJPSF(const int32_t& parserMode, double& value, const int32_t& mode, const int32_t& unit,
            int32_t& status) {
  number(parserMode, value, mode, unit, 8, status);
}

void PRJPTX(CText text, const int32_t& length, const int32_t& mode, const int32_t& unit,
            int32_t& status) {
  CText given = text.first(std::min<std::size_t>(text.size(), length > 0 ? static_cast<std::size_t>(length) : 0));
  Chars<60> desc;
  Chars<79> line;
  if (mode == 1) {
    status = 0;
    return;
  }
  if (mode == 2) {
    description(desc);
    MESCHR(desc, 54);
    MESCHR(given, 13);
    MESSUB("%1,54% %2,-13%", line);
    status = report(line);
    return;
  }
  if (mode == 3 && unit > 0) {
    description(desc);
    MESCHR(desc, 54);
    MESCHR(given, 13);
    MESSUB("%2,-13% /* %1,54%", line);
    status = writeRecord(unit, line);
    return;
  }
  status = -1;
}
