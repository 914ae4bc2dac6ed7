// The design-file scan: one pass before the translation that validates every element and notes
// which kinds of attribute linkage the taken elements carry, so that only the linkage tables
// that will get rows are made. A damaged element stops the command before the coverage exists.
#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "platform/gvbase/messages.h"

IgdsScan igdsscn;

void IgdsScan::reset() { *this = IgdsScan{}; }

namespace {
bool isDataUser(uint16_t id) {
  return id == 14664 || id == 6513 || id == 24721 || id == 29171 || id == 29179;
}
}  // namespace

LinkKind igdsLinkKind(int32_t n, int32_t& length) {
  uint16_t h = 0, next = 0;
  igdsWord(n, h);
  int32_t follow = h & 0xFF;
  bool user = (h & 0x1000) != 0;
  if (follow == 0 || follow == 1 || (igdsrd.type == kIgdsTextNode && !user)) {
    length = 4;
    return LinkKind::Dmrs;
  }
  if (follow == 7 && igdsWord(n + 1, next) && isDataUser(next)) {
    length = 8;
    return LinkKind::Data;
  }
  length = follow + 1;
  if (user && follow > 2 && length % 4 == 0) return LinkKind::User;
  return user ? LinkKind::BadUser : LinkKind::Unknown;
}

namespace {
// Walks the linkages of a kept element, noting kinds and counting bad ones.
void walk() {
  uint16_t index = 0;
  igdsWord(16, index);
  int32_t area = igdsrd.follow - index - 14;
  if (area == 0) return;
  if (area < 0 || area % 4 != 0) {
    ++igdsscn.badArea;
    return;
  }
  int32_t last = igdsLength();
  for (int32_t n = index + 17; n < last;) {
    int32_t length = 0;
    switch (igdsLinkKind(n, length)) {
      case LinkKind::Dmrs: igdsscn.dmrs = 1; break;
      case LinkKind::Data: igdsscn.data = 1; break;
      case LinkKind::User: igdsscn.user = 1; break;
      case LinkKind::BadUser: ++igdsscn.badUser; return;
      case LinkKind::Unknown: ++igdsscn.unknown; return;
    }
    n += length;
  }
}
}  // namespace

void IGDSCAN(int32_t unit, int32_t& status) {
  MESRTN("IGDSCAN");
  igdsscn.dmrs = igdsscn.data = igdsscn.user = 0;
  igdsscn.unknown = igdsscn.badArea = igdsscn.badUser = 0;
  for (;;) {
    igdsrd.symbol = (igdslay.unionOptions & kOptSymbol) != 0;
    IGDSELM(unit, status);
    if (status == 1) {
      status = 0;
      return;
    }
    if (status == -10) igdsInvalidElement(igdsarg.design);
    if (status < 0) {
      MESINT(status);
      MESCHR(Field::of(igdsReadFailure(igdsarg.design)));
      FATAL("Error %1% reading DGN file./&%2%");
    }
    if (igdsrd.type == kIgdsCellHeader && igdsrd.level == 0) igdsrd.level = CELLEV();
    if (!igdsTranslated(igdsrd.type)) continue;
    Chars<16> layer;
    const LayerEntry* e = igdsMatch(igdsElementKey(), layer);
    if (!e || !igdsInBox()) continue;
    igdsopt.set(e->options);
    if (!(igdsopt.item || igdsopt.file) || igdsrd.props.c[4] != '1') continue;
    walk();
  }
}
