// Class names are matched by their upper-case text; the short forms are the ones users type.
#include "platform/gvbase/featclass.h"

#include <cctype>
#include <string>

#include "platform/gvbase/strcase.h"
#include "platform/gvbase/wildcard.h"

namespace {
// Decodes a class text by folding it to upper case, splitting it at the first point and looking up
// the part before it in a fixed table. The table's flag decides whether a subclass is accepted and
// whether wildcards in it negate the code.
struct ClassName {
  const char* name;
  int32_t code;
  bool subclassed;
};
// Names must be in upper case, since the folded text is compared with them exactly.
constexpr ClassName kClasses[] = {
    {"POINT", 1, false},    {"POINTS", 1, false},  {"LABEL", 1, false},    {"ARC", 2, false},
    {"ARCS", 2, false},     {"LINE", 2, false},    {"POLYGON", 3, false},  {"POLYGONS", 3, false},
    {"POLY", 3, false},     {"NODE", 4, false},    {"NODES", 4, false},    {"TIC", 5, false},
    {"TICS", 5, false},     {"ANNO", 6, true},     {"ANNOTATION", 6, true}, {"SECTION", 7, true},
    {"SECTIONS", 7, true},  {"ROUTE", 8, true},    {"ROUTES", 8, true},    {"LINK", 9, false},
    {"LINKS", 9, false},    {"REGION", 11, true},  {"REGIONS", 11, true},
};

using gvtext::upper;

}  // namespace

void FC2COD(CText text, int32_t& code, Text subclass) {
  std::string t = upper(Field::str(text));
  std::size_t dot = t.find('.');
  std::string cls = t.substr(0, dot), sub = dot == std::string::npos ? std::string() : t.substr(dot + 1);
  // Stored before the lookup, so the caller gets it even with code 0: "ARC.X" gives 0 and "X".
  Field::set(subclass, sub);
  code = 0;
  for (const ClassName& c : kClasses) {
    if (cls != c.name) continue;
    // The point alone refuses the text: "ARC." gives 0 although its subclass is empty.
    if (!c.subclassed && dot != std::string::npos) return;
    code = c.code;
    if (c.subclassed && sub.find_first_of("*?") != std::string::npos) code = -code;
    return;
  }
}

void CHRMWD(CText pattern, CText name, int32_t& status) {
  status = gvWildMatch(Field::str(pattern), Field::str(name)) ? 0 : 1;
}
