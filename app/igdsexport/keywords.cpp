// Conversion keywords: "FEATURES class ... [ELEMENTS element ...]" chooses the element type
// of each feature class; every choice is checked against the types allowed for its class.
// Failing reports non-fatal messages and leaves status -1; nothing is opened here.
#include <algorithm>
#include <string>
#include <vector>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"

namespace {
// Names as the lookups and messages use them: 7 characters per class, 13 per kind.
constexpr char kClassNames[] = "ANNO   TIC    POINT  POLY   2-ARC  N-ARC  CURVE  ";
// The names run together without separators, so each slot must be exactly 13 characters.
// COMPLEXSTRING fills its slot, and a change to one name's padding would shift all the names after
// it.
constexpr char kKindNames[] =
    "TEXT         TEXTNODE     LINE         CELL         COMPLEXSTRING"
    "COMPLEXCURVE LINESTRING   CURVE        ARC          COMPLEXSHAPE ";
// Two names of 8 characters each, so a lookup result of 2 means ELEMENTS.
constexpr char kSections[] = "FEATURESELEMENTS";
// Must stay in the order of kKindNames: kind k takes its name from one table and its type from the
// other.
constexpr int32_t kKindTypes[kKindCount] = {kIgdsText, kIgdsTextNode, kIgdsLine, kIgdsCellHeader,
                                             kIgdsComplexChain, kIgdsComplexCurve, kIgdsLineString,
                                             kIgdsCurve, kIgdsArc, kIgdsComplexShape};

// Allowed element kinds per class, in the order in which they are listed.
const std::vector<int32_t> kAllowed[kClassCount] = {
    {1, 2}, {3, 1, 2, 4}, {3, 1, 2, 4}, {5, 6, 7, 8, 10}, {3, 7}, {7, 8, 5, 6}, {9, 7, 8, 5, 6},
};

// Enough for the longest line without repeats: FEATURES, 7 classes, ELEMENTS and 7 elements make
// 16.
constexpr int32_t kMaxTokens = 16;

// Class numbers start at 1 and are not checked here; igxClassName does the range check for outside
// callers.
CText cls(int32_t c) { return CText(kClassNames + 7 * (c - 1), 7); }
CText kind(int32_t k) { return CText(kKindNames + 13 * (k - 1), 13); }
int32_t typeOfKind(int32_t k) { return kKindTypes[k - 1]; }

void badFeature(CText token) {
  MESCHR(token);
  NONFTL(Field::of("%1% is an invalid or incorrectly spelled feature name"));
  INFORM(Field::of("Valid input features ANNO,TIC,POINT,POLY,2-ARC,N-ARC,CURVE"));
}

// Splits the keyword text at blanks into at most kMaxTokens tokens (the tokeniser's status,
// more words than the limit, is not looked at: the first ones are taken).
int32_t splitKeywords(CText text, std::array<Chars<128>, kMaxTokens>& tok) {
  std::vector<LineToken> words;
  int32_t status = 0;
  CHRTKN(text, -kMaxTokens, words, status);
  auto n = static_cast<int32_t>(std::min<std::size_t>(words.size(), kMaxTokens));
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) tok[i].set(words[i].text);
  return n;
}

// Callers take an index below 1 as no usable match. That includes an ambiguous leading part: PO
// could be POINT or POLY and is refused, while 2 finds 2-ARC.
int32_t lookup(CText token, CText list, int32_t width, int32_t count, int32_t compared) {
  int32_t index = 0;
  FNDLST(token, static_cast<int32_t>(token.size()), list, width, count, compared, index);
  return index;
}
}  // namespace

CText igxClassName(int32_t c) { return c >= 1 && c <= kClassCount ? cls(c) : CText(); }
CText igxKindName(int32_t k) { return k >= 1 && k <= kKindCount ? kind(k) : CText(); }

// Complex curves keep their own type 20 in the table, so kind 6 stays distinct from kind 5
// although both are written as type 12.
int32_t ELMIDX(int32_t type) {
  for (int32_t k = 1; k <= kKindCount; ++k)
    if (typeOfKind(k) == type) return k;
  return -1;
}

int32_t ELMCHK(int32_t c, int32_t type, int32_t list) {
  // Comes before the class check because -1 marks a class that is not converted, which needs no
  // allowed type.
  if (type == -1) return 1;
  if (c < 1 || c > kClassCount) return 0;
  const auto& allowed = kAllowed[c - 1];
  for (int32_t k : allowed)
    if (typeOfKind(k) == type) return 1;
  MESRTN(Field::of("ELMCHK"));
  MESINT(type);
  MESCHR(cls(c));
  INFORM(Field::of("Invalid element conversion type %1% for %2%"));
  if (list) {
    MESCHR(cls(c));
    INFORM(Field::of("Valid elements for feature type %1% are :- "));
    // Builds one placeholder per allowed kind and queues the names in the same order. For 2-ARC
    // the pattern becomes "%1%,%2%" and prints LINE,LINESTRING.
    std::string pattern;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (i) pattern += ',';
      pattern += '%';
      pattern += std::to_string(i + 1);
      pattern += '%';
      MESCHR(kind(allowed[i]));
    }
    NONFTL(Field::of(pattern));
  }
  return 0;
}

// Fills igx.conv in three stages: defaults or keywords, then the checks that depend on run
// options, then ELMCHK on each class. The option flags in igx (cogo, cpxNarc, propMapMode,
// cellLib, sourceMode) must be set before the call. A failure can leave entries from earlier
// tokens in the table, so callers must look at the status first.
void GETCON(CText text, int32_t& status) {
  MESRTN(Field::of("GETCON"));
  igx.conv.fill(-1);
  igx.counters.fill(0);
  status = 0;
  auto fail = [&status] { status = -1; };

  // Blank text converts points and arcs only. N-ARC becomes type 4 here even with cpxNarc set, and
  // CURVE is chosen only when the curve items exist, which avoids the warning further down.
  if (Field::len(text) == 0) {
    igx.conv[kPoint - 1] = 3;
    igx.conv[kArc2 - 1] = 3;
    igx.conv[kArcN - 1] = 4;
    if (igx.cogo) igx.conv[kCurve - 1] = 16;
  } else {
    std::array<Chars<128>, kMaxTokens> tok;
    int32_t n = splitKeywords(text, tok);
    // Folding the case first lets the exact comparison with FEATURES accept lower-case input.
    for (int32_t i = 0; i < n; ++i) CHRFCS(tok[i]);
    if (n < 1 || tok[0].view() != "FEATURES") {
      NONFTL(Field::of("First keyword in {in.elem} must be FEATURES"));
      return fail();
    }
    // Position of ELEMENTS counted from 1, or 0 when the keyword is absent.
    int32_t e = 0;
    for (int32_t i = 0; i < n && e == 0; ++i)
      if (lookup(tok[i], Field::of(kSections), 8, 2, 8) == 2) e = i + 1;
    if (e == 0) {
      for (int32_t i = 2; i <= n; ++i) {
        // Five characters are compared in this form, so POINTS is taken as POINT. The form with
        // ELEMENTS compares seven and refuses it.
        int32_t c = lookup(tok[i - 1], Field::of(kClassNames), 7, kClassCount, 5);
        if (c < 1) {
          badFeature(tok[i - 1]);
          return fail();
        }
        int32_t type = kDefaultElementTypes[static_cast<std::size_t>(c - 1)];
        if (c == kArcN && igx.cpxNarc) type = kIgdsComplexChain;
        igx.conv[static_cast<std::size_t>(c - 1)] = type;
      }
    } else {
      // n - e tokens follow ELEMENTS and e - 2 stand between the two keywords. FEATURES POINT
      // ELEMENTS LINE LINE has n = 5 and e = 3, so 2 elements face 1 feature and the line fails.
      if (n - e != e - 2) {
        NONFTL(Field::of("There must be a 1:1 correspondence between the number of features "
                         "to be converted in"));
        NONFTL(Field::of("{in.feat} and the number of elements in {out.elem}"));
        NONFTL(Field::of("eg. FEATURES POINTS 2-ARC ELEMENTS LINE LINE"));
        return fail();
      }
      for (int32_t i = 2; i <= e - 1; ++i) {
        int32_t c = lookup(tok[i - 1], Field::of(kClassNames), 7, kClassCount, 7);
        if (c < 1) {
          badFeature(tok[i - 1]);
          return fail();
        }
        // As e counts from 1, tok[e] is the first element name and belongs to the feature at i =
        // 2. With ELEMENTS at e = 4, the second feature (i = 3) takes tok[5].
        CText etok = tok[e + i - 2];
        int32_t k = lookup(etok, Field::of(kKindNames), 13, kKindCount, 13);
        if (k < 1) {
          MESCHR(etok);
          NONFTL(Field::of("%1% is an invalid or incorrectly spelled element name"));
          INFORM(Field::of(
              "Valid output elements: TEXT,TEXTNODE,LINE,CELL,COMPLEXSTRING,COMPLEXCURVE"));
          INFORM(Field::of("LINESTRING,CURVE,ARC"));
          return fail();
        }
        // A class named twice keeps its last element type.
        igx.conv[static_cast<std::size_t>(c - 1)] = typeOfKind(k);
      }
    }
  }

  // Only TIC and POINT are tested because kAllowed permits cells for no other class. When both ask
  // for cells, TIC alone is reported.
  if (igx.propMapMode && !igx.cellLib &&
      (igx.conv[kTic - 1] == 2 || igx.conv[kPoint - 1] == 2)) {
    MESCHR(Field::of(igx.conv[kTic - 1] == 2 ? "TIC" : "POINT"));
    NONFTL(Field::of(
        "Cannot convert %1% to cells (type 2) since no cell library has been specified"));
    return fail();
  }
  // This is a warning, not a failure: the status stays 0 even if no class is left to convert. It
  // runs before ELMCHK, so the type given for a dropped CURVE is not checked.
  if (igx.conv[kCurve - 1] != -1 && !igx.cogo) {
    NONFTL(Field::of("Coverage has no COGO attributes - ignoring CURVE feature type"));
    igx.conv[kCurve - 1] = -1;
  }
  // Stops at the first class that fails, so one run reports at most one invalid type.
  for (int32_t c = 1; c <= kClassCount; ++c)
    if (!ELMCHK(c, igx.conv[static_cast<std::size_t>(c - 1)], 1)) return fail();
  if (igx.sourceMode) return;
  for (int32_t c = 1; c <= kClassCount; ++c) {
    int32_t type = igx.conv[static_cast<std::size_t>(c - 1)];
    if (type == -1) continue;
    MESCHR(cls(c));
    MESCHR(kind(ELMIDX(type)));
    // The name comes from type 20 but the number shown is the one written to the file, giving
    // "COMPLEXCURVE (type 12)".
    MESINT(type == kIgdsComplexCurve ? kIgdsComplexChain : type);
    INFORM(Field::of("Converting %1% to IGDS %2% (type %3%) elements"));
  }
}
