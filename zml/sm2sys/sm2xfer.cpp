// The windowed layer's state between commands (display class 2): the block, the displayed
// menus and their places. The windows are taken down at the send and opened again at the
// receive.
#include <array>
#include <vector>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/streamc.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/envxfer.h"

namespace {
constexpr int32_t kOffsets[3] = {kPdOffset, kMxOffset, kFmOffset};
void wr1(int32_t v) { swriteC(&v, 1); }
void rd(int32_t* w, int32_t n) {
  if (sreadC(w, n) != 0) {
    mesrtnC("SM2RCV");
    FATAL(Field::of("End-of-file while re-establishing SM2SYS environment"));
  }
}
}  // namespace

void SM2SND() {
  auto& s = sm2cmn();
  swriteC(s.block.data(), 44);
  for (int32_t c : s.counts) wr1(c);
  for (int32_t set : s.shown) BITSND(set);
  for (int k = 0; k < 3; ++k) {
    auto ks = static_cast<std::size_t>(k);
    std::vector<int32_t> records;
    for (int32_t r = BITNXT(s.shown[ks], 0); r != 0; r = BITNXT(s.shown[ks], r)) records.push_back(r);
    for (int32_t r : records) {
      // A menu without a window of its own (a form until forms have windows) keeps no place:
      // x, y, height and width are 0.
      int32_t id = r + kOffsets[k], flag = 0, st = 0;
      std::array<int32_t, 4> place{};
      if (sm2HasWindow(id)) fmWindowRect(id, place[0], place[1], place[2], place[3], st);
      if (st != 0) place = {};
      swriteC(place.data(), 4);
      SM2MNE(id, flag);
    }
  }
  int32_t zero = 0;
  GVWINCLOSE(zero);
}

void SM2RCV() {
  auto& s = sm2cmn();
  std::array<int32_t, 44> block{};
  rd(block.data(), 44);
  s.block = block;
  int32_t zero = 0, st = 0;
  GVWININIT(zero, st);
  for (int32_t k = 0; k < 7; ++k) s.word(kSm2Position + k) = 0;
  s.word(kSm2Size) = 1;
  for (auto& set : s.shown)
    if (set == 0) BITCRE(set);
  int32_t counts[3] = {};
  for (int32_t& c : counts) rd(&c, 1);
  for (int32_t set : s.shown) BITRCV(set);
  // The counts are rebuilt as each menu is opened again below.
  s.counts = {};
  for (int k = 0; k < 3; ++k) {
    auto ks = static_cast<std::size_t>(k);
    std::vector<int32_t> records;
    for (int32_t r = BITNXT(s.shown[ks], 0); r != 0; r = BITNXT(s.shown[ks], r)) records.push_back(r);
    BITCLR(s.shown[ks]);
    for (int32_t r : records) {
      int32_t id = r + kOffsets[k], type = 0;
      Chars<128> title;
      if (k == 0) {
        PDLOAD(id);
        PDNAME(title);
        PDKIND(id, type);
      } else if (k == 1) {
        MXLOAD(id);
        MXNAME(title);
        type = 3;
      } else {
        FMLOAD(id);
        FMNAME(title);
        type = 7;
      }
      int32_t place[4] = {};
      rd(place, 4);
      s.word(kSm2Position + 1) = place[0];
      s.word(kSm2Position + 2) = place[1];
      s.word(kSm2Size + 1) = place[3];
      s.word(kSm2Size + 2) = place[2];
      s.title = title;
      s.word(kSm2TitleLength) = static_cast<int32_t>(title.len());
      int32_t mst = 0;
      SM2MNI(id, type, title, mst);
    }
  }
}
