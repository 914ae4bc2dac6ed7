// Code-page classes by name; the name is compared without case, "-" read as "_".
#include "platform/gvbase/codepage.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"

namespace {
// Holds the class forced by gvSetCodePageClass; -1 means none is forced, so ceucchk derives the
// class from the session's page.
int32_t& setClass() {
  static int32_t c = -1;
  return c;
}
void codePageReset() { setClass() = -1; }
}  // namespace
GAV_REGISTER_RESET("code-page class", codePageReset);

void gvSetCodePageClass(int32_t cls) { setClass() = cls; }

namespace {
int32_t codePageClass(const std::string& name);
}  // namespace

int32_t ceucchk() {
  if (setClass() >= 0) return setClass();
  // Asked for by every text function: the answer for the code page named last is kept.
  static std::string lastName;
  static int32_t lastClass = -1;
  const std::string& name = gvSession().codePage;
  // lastClass starts at -1, so the first call works the class out even when the page name is empty
  // and already equals lastName. Comparing the name itself catches a change made directly in the
  // session, not only through SETCPG.
  if (lastClass >= 0 && name == lastName) return lastClass;
  lastName = name;
  lastClass = codePageClass(name);
  return lastClass;
}

namespace {
int32_t codePageClass(const std::string& name) {
  std::string n;
  // Folding comes first so that one spelling per name is enough below: "Shift-JIS" becomes
  // "SHIFT_JIS" and gives 22.
  for (char c : name)
    n.push_back(c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (n == "SJIS" || n == "SHIFT_JIS" || n == "CP932") return 22;
  if (n == "EUCJP" || n == "EUC_JP") return 12;
  for (const char* k : {"EUCKR", "EUC_KR", "EUCCN", "EUC_CN", "GB2312", "BIG5", "CP936", "CP949", "CP950"})
    if (n == k) return 13;
  return 0;
}
}  // namespace

void SETCPG(CText name) {
  // The smaller of the two lengths keeps the copy from reading past a name shorter than 15
  // characters.
  std::string n(name.data(), std::min<std::size_t>(name.size(), 15));
  gvSession().codePage = Field::str(Field::of(n));
}

void GETCPG(int32_t code, Text name) {
  std::string target = gvSession().codePage;
  // Every code but 2 gets the native name. A target longer than nine characters is cut here, while
  // "SHIFT_JIS" just fits.
  Field::set(name, code == 2 && !target.empty() ? target.substr(0, 9) : std::string("ISO8859_1"));
}
