// The screen-menu section between commands: empty stores, a key menu kept with its binding,
// and in display class 2 the displayed menus taken down and opened again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"
#include "tests/support/gavtest.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/menulayer.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/strpool.h"

namespace {
class MenuTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    SMGINI();
    path_ = dir_.file("s.stream");
  }
  void send() {
    int32_t st = 0;
    SSETFIL(Field::of(path_));
    SCREAT(st);
    ASSERT_EQ(st, 0);
    SMGSND();
    SCLOSE();
  }
  // The receiving command has its string pool (sent apart) but no menus of its own.
  void receive() {
    SMGEND();
    sm2cmn().reset();
    smgcmn().reset();
    int32_t st = 0;
    SSETFIL(Field::of(path_));
    SOPEN(st);
    ASSERT_EQ(st, 0);
    SMGRCV();
    SCLOSE();
  }
  std::vector<int32_t> words() {
    std::vector<int32_t> w;
    EXPECT_EQ(gvWordFileRead(path_, w), 0);
    return w;
  }
  int32_t init(const std::string& p, int32_t type) {
    int32_t id = 0, zero = 0, st = 0;
    SMGMNI(id, Chars<128>(p), Field::of("MAIN"), type, zero, zero, st);
    EXPECT_EQ(st, 0);
    return id;
  }
  TempDir dir_;
  std::string path_;
};
}  // namespace

TEST_F(MenuTransfer, WithoutMenusEachStoreIsEmpty) {
  send();
  std::vector<int32_t> w = words();
  ASSERT_EQ(w.size(), 1u + 32u + 4u * 4u);
  EXPECT_EQ(w[0], 1);
  std::vector<int32_t> stores(w.begin() + 33, w.end());
  EXPECT_EQ(stores, (std::vector<int32_t>{0, 2228, -1, -1, 0, 1003, -1, -1, 0, 677, -1, -1, 0, 8651, -1, -1}));
}

TEST_F(MenuTransfer, AStoredKeyMenuTravelsWithItsBindings) {
  std::string p = dir_.file("k.menu");
  std::ofstream(p) << "4\n0\na &type first\n";
  int32_t id = init(p, 4);
  SMGMNE(id, 0);
  send();
  receive();
  EXPECT_EQ(kymenu().store.highest, 1);
  int32_t type = 4, again = 0, zero = 0, st = 0;
  // Found again by its file without reading it: the record as it was sent.
  SMGMNI(again, Chars<128>(p), Field::of("MAIN"), type, zero, zero, st);
  EXPECT_EQ(again, id);
  EXPECT_EQ(strtext(kymenu().rec.keys['a' - 1]), "&type first");
  int32_t used = 0;
  KYUSED(0, id, used);
  EXPECT_EQ(used, 1);
}

TEST_F(MenuTransfer, DisplayedMenusAreTakenDownAndOpenedAgain) {
  std::string p = dir_.file("p.menu");
  std::ofstream(p) << "1\nFile  &run file\n";
  int32_t st = 0;
  SMGDEV(Field::of("9999"), st);
  ASSERT_EQ(st, 0);
  int32_t id = init(p, 1);
  EXPECT_TRUE(SMGQON(id));
  EXPECT_EQ(sm2cmn().counts[0], 1);
  send();
  EXPECT_EQ(sm2cmn().counts[0], 0);
  EXPECT_FALSE(SM2QON(id));
  receive();
  EXPECT_EQ(smgcmn().dclass, 2);
  EXPECT_EQ(smgcmn().terminal.str(), "9999");
  EXPECT_TRUE(SM2QON(id));
  EXPECT_EQ(sm2cmn().counts[0], 1);
  EXPECT_EQ(VALSM2(3), 48);
}

TEST_F(MenuTransfer, ADamagedSetIsRefused) {
  send();
  std::vector<int32_t> w = words();
  // The key store's stored set names record 3 of a store of none.
  w[33 + 8 + 2] = 3;
  w.insert(w.begin() + 33 + 8 + 3, -1);
  ASSERT_EQ(gvWordFileWrite(path_, w), 0);
  MessageCapture cap;
  endCode([&] { receive(); });
  EXPECT_TRUE(cap.has("End of SFILE (SMGRCV)")) << cap.text();
}
