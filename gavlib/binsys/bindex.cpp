// Index-file tests and deletion. An index exists when it can be opened; the subclass indexes
// are found through the coverage's subclass lists of the feature library.
#include "gavlib/binsys/binsys.h"

#include <array>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
// Builds index paths, tests whether an index can be opened, and deletes the indexes of one class
// or of all. BINDEL goes through the classes in order: point, arc and polygon indexes have one
// path each, while annotation and region indexes are found by walking a subclass list. Both ways
// ask BINEX2 before deleting, so a missing index is no error. The first failure ends the run, and
// indexes deleted before it stay deleted.
constexpr int32_t kAnnotation = 4, kRegion = 5;

// The index path of a class; classes 4 and 5 name the subclass.
std::string indexPath(CText cover, CText subclass, int32_t cls) {
  if (cls == kAnnotation) return gvExpandSubclassName(Field::view(cover), Field::view(subclass), 49);
  if (cls == kRegion) return gvExpandSubclassName(Field::view(cover), Field::view(subclass), 93);
  // Classes 1, 2 and 3 give the codes 46, 47 and 48.
  return gvExpandName(Field::view(cover), 45 + cls);
}

bool deleteIndex(const std::string& path) {
  int32_t status = 0;
  MDELET(Field::of(path), status);
  return status == 0;
}

void reportBoundary(CText cover) {
  // Follows a failed existence test, so the user sees the message of BINEX2 first and then this
  // one.
  MESRTN("BINDEL");
  MESCHR(cover);
  NONFTL("Unable to read %1%'s BND.");
}

// The subclass indexes of one class (4 annotation, 5 region): 0, -1, -2 or -3.
int32_t deleteSubclassIndexes(CText cover, int32_t cls) {
  const int32_t listKind = cls == kAnnotation ? 6 : 11;
  int32_t list = 0, status = 0;
  COPEN(list, cover, listKind, status);
  if (status != 0) {
    MESRTN("BINDEL");
    MESCHR(cover);
    NONFTL("Unable to open %1%.");
    return -3;
  }
  for (;;) {
    int32_t kind = 0, other = 0;
    Chars<128> sub;
    CENTRY(list, kind, sub, 128, other);
    // An entry of another kind marks the end of the list.
    if (kind != listKind) break;
    int32_t exists = 0;
    BINEX2(cover, sub, cls, exists, status);
    // The class is 4 or 5 here, so the only failure BINEX2 can report is the boundary. The list
    // must be closed on each way out of the loop.
    if (status != 0) {
      CCLOSE(list);
      reportBoundary(cover);
      return -1;
    }
    if (exists && !deleteIndex(indexPath(cover, sub, cls))) {
      CCLOSE(list);
      MESRTN("BINDEL");
      MESCHR(sub);
      MESCHR(cover);
      NONFTL(Field::of(cls == kAnnotation ? "Unable to delete annotation.%1% index for %2%."
                                          : "Unable to delete region.%1% index for %2%."));
      return -2;
    }
  }
  CCLOSE(list);
  return 0;
}
}  // namespace

void BINEX2(CText cover, CText subclass, int32_t cls, int32_t& exists, int32_t& status) {
  exists = 0;
  std::array<double, 4> box{};
  int32_t st = 0;
  // The boundary is tested before the class, so a missing coverage with a bad class gives -1 and
  // not -2.
  BOXGET(cover, box, st);
  if (st != 0) {
    MESRTN("BINEX2");
    MESCHR(cover);
    NONFTL("Coverage %1% does not exist.");
    status = -1;
    return;
  }
  if (cls < 1 || cls > 5) {
    status = -2;
    return;
  }
  int32_t unit = 0;
  // An open that fails for whatever reason counts as no index, with status 0. The unit is closed
  // again because only the answer is wanted.
  MOPEN(unit, Field::of(indexPath(cover, subclass, cls)), 1, st);
  if (st == 0) {
    MCLOSE(unit);
    exists = 1;
  }
  status = 0;
}

void BINEXI(CText cover, int32_t cls, int32_t& exists, int32_t& status) {
  BINEX2(cover, " ", cls, exists, status);
}

void BINDEL(CText cover, int32_t cls, int32_t& status) {
  static const char* const kFeatureMessages[] = {
      "Unable to delete point index for %1%.",
      "Unable to delete arc index for %1%.",
      "Unable to delete polygon index for %1%.",
  };
  for (int32_t c = 1; c <= 5; ++c) {
    // A class outside 0 to 5 matches no turn, so nothing is deleted and the status is 0.
    if (cls != 0 && cls != c) continue;
    if (c <= 3) {
      int32_t exists = 0, st = 0;
      BINEXI(cover, c, exists, st);
      if (st != 0) {
        reportBoundary(cover);
        status = -1;
        return;
      }
      if (exists && !deleteIndex(indexPath(cover, " ", c))) {
        MESRTN("BINDEL");
        MESCHR(cover);
        NONFTL(Field::of(kFeatureMessages[c - 1]));
        status = -2;
        return;
      }
      continue;
    }
    // No boundary test comes before the list is opened, so a missing coverage gives -3 for class 4
    // alone but -1 for class 0, which starts with the points.
    if (int32_t st = deleteSubclassIndexes(cover, c); st != 0) {
      status = st;
      return;
    }
  }
  status = 0;
}
