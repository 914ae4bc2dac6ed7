// The start-up tables: the eleven initialisers fill them as the interpreter expects.
#include <gtest/gtest.h>

#include "zml/fmmenu/fmmenu.h"
#include "zml/kymenu/kymenu.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/records.h"
#include "zml/zml/startup.h"

namespace {
// The entry table holds 1-based row numbers, so the name of a code is found one below its entry.
// The code must have an entry: a 0 would wrap the index.
std::string functionOfCode(int32_t code) {
  int32_t e = funtab().entry[static_cast<std::size_t>(code)];
  return funtab().names[static_cast<std::size_t>(e - 1)].str();
}
}  // namespace

TEST(StartupTables, InitialisersFillEveryTable) {
  // The blocks live as long as the process, so this clears what another test may have left before
  // chosen fields are dirtied.
  zmlResetRecords();
  // Dirty what the initialisers must set, so each one is seen to run.
  smgcmn().terminal.set("vt100");
  sm2cmn().counter = 7;
  fmcmn().poolCounters[0] = 3;
  kycmn().state[2] = 9;
  zmlcmn().prompt.program.set("OLD");
  zmlcmn().text.station.set("ST1");
  kfltab().cachingOff = 1;
  ufltab().units[3].mode = 2;
  interpreterSteps().tableInitialisers();

  EXPECT_EQ(smgcmn().terminal.str(), "");
  EXPECT_EQ(sm2cmn().counter, 0);
  EXPECT_EQ(fmcmn().poolCounters[0], 0);
  EXPECT_EQ(kycmn().state[2], 0);
  EXPECT_EQ(zmlcmn().prompt.program.str(), "");
  EXPECT_EQ(zmlcmn().text.station.str(), "");
  EXPECT_EQ(zmlcmn().prompt.eofText.str(), "QUIT");
  EXPECT_EQ(zmlcmn().prompt.eofLength, 4);
  EXPECT_EQ(kfltab().cachingOff, 0);
  EXPECT_EQ(ufltab().units[3].mode, 0);
  // The reset state is 0 here and in the digitizer corners below, so 1 and -1 can only come from
  // the initialisers.
  EXPECT_EQ(pgttab().depth, 1);
  EXPECT_EQ(srcstore().digitizerCorners[0], -1.0f);

  EXPECT_EQ(functionOfCode(99), "GETLAYERCOLS");
  EXPECT_EQ(functionOfCode(58), "GETLIBRARY");
  // Names are kept in 12 characters, which is why this one stops at its twelfth letter.
  EXPECT_EQ(functionOfCode(82), "IACDISCONNEC");
  // Going from code to row and back must give the same code, which also proves that no two codes
  // share a row. The assertion on e stops the test before a 0 is used as an index.
  for (int32_t c = 1; c <= 100; ++c) {
    int32_t e = funtab().entry[static_cast<std::size_t>(c)];
    ASSERT_GE(e, 1) << c;
    EXPECT_EQ(funtab().code[static_cast<std::size_t>(e - 1)], c);
  }

  EXPECT_EQ(sourceKindName(1), "Terminal");
  EXPECT_EQ(sourceKindName(30), "Command Cache");
  // Kind 25 lies inside the map of 0 to 30 but has no name, while 40 lies outside it; both must
  // give an empty name.
  EXPECT_EQ(sourceKindName(25), "");
  EXPECT_EQ(sourceKindName(40), "");

  auto& d = dirtab();
  EXPECT_EQ(d.count, 85);
  EXPECT_EQ(d.names[7].str(), "&CONV_WATCH_TO_ZML");
  EXPECT_EQ(d.display[7].str(), "&Conv_Watch_To_Zml");
  EXPECT_EQ(d.display[8].str(), "");  // &CWTZ, a short form
  EXPECT_EQ(d.code[8], 32);
  EXPECT_EQ(d.names[84].str(), "&WORKSPACE");
}

TEST(StartupTables, InitialisersRunInTheirOrder) {
  EXPECT_EQ(interpreterInitialiserNames(),
            (std::vector<std::string>{"SMGBD", "SM2BD", "FMBD", "ZMLBD", "KYBD", "DIRBD", "FUNBD",
                                      "KFILBD", "PGTBD", "SRCBD", "UFLBD"}));
}

TEST(StartupTables, CommonGroupsKeepTheirSizes) {
  EXPECT_EQ(sizeof(ZmlTextGroup), 8896u);
  EXPECT_EQ(sizeof(ZmlIntGroup), 296u);
}
