// Switching the controls of a loaded pulldown, sidebar or form menu by name: bar headers and
// items by their reference name, form fields by their field name. The flags are recorded in the
// working copy; the caller saves the record.
#include <algorithm>
#include <cctype>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/strcase.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/strpool.h"

namespace {
using gvtext::rtrimField;
// Upper-cases the name in place and gives it without trailing blanks.
std::string upperName(Text name) {
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return rtrimField(Field::str(name));
}
// A control without a reference name never matches, not even a blank name.
bool refMatches(int32_t handle, const std::string& name) { return handle > 0 && rtrimField(strtext(handle)) == name; }
int32_t flagOf(int32_t sw) { return sw == 1 ? 1 : 0; }
}  // namespace

void FMENABLE(const int32_t& menuid, Text name, const int32_t& sw, int32_t& status) {
  FmMenu& f = fmmenu();
  const std::string n = upperName(name);
  const int32_t flag = flagOf(sw);
  status = -1;
  for (int32_t h = 1; h <= kFmBarHeaders; ++h) {
    const auto k = static_cast<std::size_t>(h);
    if (!refMatches(f.BHREF[k], n)) continue;
    fmEnableMenuHeader(menuid, h - 1, flag);
    f.BHENAB[k] = flag;
    status = 0;
  }
  for (int32_t i = 1; i <= kFmBarItems; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!refMatches(f.BIREF[k], n)) continue;
    fmEnableMenuItem(menuid, i, flag);  // the item's choice index in the bar
    f.BIENAB[k] = flag;
    status = 0;
  }
  if (n.empty()) return;
  for (int32_t i = 1; i <= kFmFields; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (rtrimField(std::string(f.FLDNAM[k].view())) != n) continue;
    fmEnableControl(menuid, i, flag);
    if (i < kFmFields) {
      const auto next = k + 1;
      const int32_t kind = f.FLDTYP[k];
      const bool slider = (kind == kFldDisplay || kind == kFldInput) && f.FLDTYP[next] == kFldSlider;
      const bool starred = kind == kFldInput && rtrimField(std::string(f.FLDNAM[next].view())) == n + "*";
      if (slider || starred) {
        fmEnableControl(menuid, i + 1, flag);
        f.ENABLD[next] = flag;
      }
    }
    f.ENABLD[k] = flag;
    status = 0;
    return;
  }
}

void PDENABLE(const int32_t& menuid, Text name, const int32_t& sw, int32_t& status) {
  PdRecord& r = pdmenu().rec;
  const std::string n = upperName(name);
  const int32_t flag = flagOf(sw);
  status = -1;
  for (int32_t h = 0; h < 20; ++h) {
    const auto k = static_cast<std::size_t>(h);
    if (!refMatches(r.hdrRef[k], n)) continue;
    fmEnableMenuHeader(menuid, h, flag);
    r.hdrEnabled[k] = flag;
    status = 0;
  }
  for (int32_t i = 0; i < 400; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!refMatches(r.chRef[k], n)) continue;
    const int32_t choice = i + 1;  // choices are stored from 0, counted from 1 in the bar
    fmEnableMenuItem(menuid, choice, flag);
    r.chEnabled[k] = flag;
    status = 0;
  }
}
