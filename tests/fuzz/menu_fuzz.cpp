// Fuzzes the menu-file readers: the first byte picks the reader (pulldown in the indented and
// the block format, key, matrix, the header check with a lookup, or the tablet menu's cells), the rest is the file after
// its header line. Each must stay within its buffers and tables and close the file.
#include <cstdint>
#include <string>

#include "platform/gvbase/resets.h"
#include "tests/fuzz/fuzzsupport.h"
#include "zml/kymenu/kymenu.h"
#include "zml/menusy/menusy.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/mxmenu/mxmenu.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/strpool.h"

namespace {
const int32_t kTypes[6] = {kMnPulldown, kMnNewPulldown, kMnKey, kMnMatrix, 0, kMnTablet};

void writeSeeds() {
  fuzz::seed("pulldown", std::string(1, char(0)) + "File &run file\nEdit\n  'Cut it' &run cut ~\n  more\n  Paste /* c */\n");
  fuzz::seed("block", std::string(1, char(1)) +
                          "&begin_menu\n&begin_block &ref %v \"View\"\n&menuitem \"Zoom\" &zoom\n&separator\n"
                          "&begin_block \"More\"\n&menuitem \"One\" &ref %x one\n&end_block\n&end_block\n&end_menu\n");
  fuzz::seed("key", std::string(1, char(2)) + "2\nhelp one\nhelp two\nq &return\nB line b\n");
  fuzz::seed("matrix", std::string(1, char(3)) + "1 -1\nThe title\nsingle\n'Two words' &run two\n");
  fuzz::seed("header", std::string(1, char(4)) + "/* only */\n");
  fuzz::seed("tablet", std::string(1, char(5)) + "4 2\n1 1 QUIT\n2 1 2 '&RUN draw'\n1 2 4 2 'LINE '\n");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  writeSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t type = kTypes[data[0] % 6];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file = type ? std::to_string(type) + "\n" + body : body;
  fuzz::writeFile("f.menu", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  fuzz::run([&] {
    gvResetProcessState();
    strini();
    PDINI();
    MXINI();
    KYINI();
    FMINI();
    Chars<128> name("f.menu");
    int32_t unit = 0, st = 0, result = 0;
    MNOPEN(name, unit, st);
    if (st != 0) return;
    MNVLID(unit, name, type, result);
    if (result < 0) return;
    int32_t id = 0;
    switch (type) {
      case kMnPulldown: case kMnNewPulldown:
        PDREAD(unit, type, st);
        if (st == 0) PDSTOR(name, Chars<16>("FUZZ"), id);
        break;
      case kMnKey:
        KYREAD(unit, st);
        if (st == 0) KYSTOR(name, Chars<16>("FUZZ"), id);
        break;
      case kMnTablet: {
        int32_t two = 2, zero = 0;
        MENURD(name, two, unit, zero, st);
        break;
      }
      case kMnMatrix:
        MXREAD(unit, st);
        if (st == 0) MXSTOR(name, Chars<16>("FUZZ"), id);
        break;
      default: {
        MNCLOS(unit);
        int32_t t = 0;
        MNQ(name, t, id);
        break;
      }
    }
    if (id >= kPdOffset && id < kMxOffset) {
      // Walk the stored menu as the menu builder does.
      PDLOAD(id);
      int32_t hi = 1, ci = 1, kind = 0, len = 0, enabled = 0;
      Chars<32> text;
      for (int i = 0; i < 20; ++i) PDNXBH(hi, kind, text, len, enabled);
      for (int i = 0; i < 400; ++i) PDNXCH(ci, kind, text, len, enabled);
      PDFREE(id - kPdOffset);
    }
  });
  return 0;
}
