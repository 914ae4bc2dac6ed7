// Four-word block texts of USER linkages: values beyond the linkage (-1) at the end are blanks.
#include <gtest/gtest.h>

#include "app/igdsimport/igdsimport.h"

namespace {

TEST(BlockText, DecimalAndHexadecimal) {
  struct Case {
    std::array<int32_t, 4> v;
    const char* text;
    const char* hex;
  } cases[] = {
      {{4103, 1234, 9, 8}, "  4103  1234     9     8", "1007 04d2 0009 0008 "},
      {{7, 6, 5, -1}, "     7     6     5      ", "0007 0006 0005      "},
      {{-1, 5, -1, -1}, " 65535     5            ", "ffff 0005           "},
      {{-1, -1, -1, -1}, "                        ", "                    "},
  };
  for (const Case& c : cases) {
    Chars<24> text;
    Chars<20> hex;
    igdsBlockText(c.v, text);
    igdsBlockHex(c.v, hex);
    EXPECT_EQ(std::string(text.c.data(), 24), c.text);
    EXPECT_EQ(std::string(hex.c.data(), 20), c.hex);
  }
}

}  // namespace
