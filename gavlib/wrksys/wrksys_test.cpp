/*
 * Runs the workspace routines on real directories built under a temporary one and checks both the
 * status they return and what they leave on disk. Several tests start from makeWorkspace, then
 * list, copy, rename, external or delete what it built. Status variables are often set to 9
 * beforehand, a value none of the checks expect, so a routine that left its status alone would be
 * noticed. The 8.3 switch, the break state and the current directory outlast a single call, so
 * tests that change them need to set them back before they end.
 */
#include "gavlib/wrksys/wrksys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gavlib/wrksys/convert.h"
#include "platform/gvbase/names83.h"
#include "platform/gvfeat/coverage.h"
#include "gavlib/wrksys/testnames.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// A workspace with three coverages, a plain directory and a file beside them.
fs::path makeWorkspace(const fs::path& ws) {
  fs::create_directories(ws / "plain");
  std::ofstream(ws / "notes.txt") << "x";
  int32_t st = 0;
  // CREIFT is given a name inside the directory, as in WRKCRE, which makes the directory a
  // workspace without adding a coverage called DUMMY.
  CREIFT(Field::of((ws / "DUMMY").string()), st);
  EXPECT_EQ(st, 0);
  // Created out of alphabetical order, so creation order cannot pass for the sorted order the
  // listing test expects.
  for (const char* c : {"roads", "border", "rivers"}) {
    CCREAT(Field::of((ws / c).string()), st);
    EXPECT_EQ(st, 0) << c;
  }
  return ws;
}
}  // namespace

TEST(Wrksys, ListsCoveragesResumablyAndDeletes) {
  // Slots wide enough for the full paths under any temporary directory.
  constexpr int32_t kSlot = 256;
  TempDir tmp;
  fs::path ws = makeWorkspace(tmp.path() / "ws");
  std::string w = ws.string();
  std::vector<char> names(3 * kSlot, '?');
  int32_t k = 1, found = 0, st = 9;
  WRKCOV(Field::of(w), 3, k, names, kSlot, found, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(found, 3);
  auto slot = [&](int i) { return Field::str(CText(names).subspan(static_cast<std::size_t>(i) * kSlot, kSlot)); };
  EXPECT_EQ(slot(0), w + "/border");
  EXPECT_EQ(slot(1), w + "/rivers");
  EXPECT_EQ(slot(2), w + "/roads");

  // One slot at a time: each call resumes after the last entry examined.
  std::vector<std::string> got;
  k = 1;
  for (;;) {
    // Entries that are not coverages count in k too: between border and rivers the second call
    // steps over notes.txt and plain.
    WRKCOV(Field::of(w), 1, k, std::span<char>(names.data(), kSlot), kSlot, found, st);
    ASSERT_EQ(st, 0);
    // The end of the directory also gives status 0, so an empty result is the sign to stop.
    if (found == 0) break;
    got.push_back(slot(0));
  }
  EXPECT_EQ(got, (std::vector<std::string>{w + "/border", w + "/rivers", w + "/roads"}));

  // The array's room bounds the count whatever maximum is asked for.
  k = 1;
  WRKCOV(Field::of(w), 100, k, std::span<char>(names.data(), 2 * kSlot), kSlot, found, st);
  EXPECT_EQ(found, 2);

  WRKCOV(Field::of((ws / "plain").string()), 3, k = 1, names, kSlot, found, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(found, 0);

  WRKDEL(Field::of((ws / "plain").string()), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(fs::exists(ws / "plain"));
  WRKDEL(Field::of(w), st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(ws));
}

TEST(Wrksys, CreatesRefusesAndMakesCurrent) {
  TempDir tmp;
  std::string ws = tmp.file("new");
  Chars<128> before;
  WRKGET(before);
  int32_t st = 9;
  WRKCRE(Field::of(ws), st);
  ASSERT_EQ(st, 0);
  int32_t exists = 0;
  WRKEXI(Field::of(ws), exists);
  EXPECT_EQ(exists, 1);
  Chars<128> now;
  WRKGET(now);
  EXPECT_EQ(now.str(), before.str());  // creation leaves the current directory alone
  WRKCRE(Field::of(ws), st);
  EXPECT_EQ(st, -1);
  WRKSET(Field::of(ws), st);
  EXPECT_EQ(st, 0);
  WRKGET(now);
  EXPECT_EQ(now.str(), fs::canonical(ws).string());
  fs::create_directory(tmp.path() / "plain");
  WRKSET(Field::of(tmp.file("plain")), st);
  EXPECT_EQ(st, -1);
  WRKSET(Field::of(tmp.file("none")), st);
  EXPECT_EQ(st, -2);
  // The process is still in plain, under the temporary directory, so it goes back to where it
  // started. The status is not checked, since -1 would only mean that the starting directory is no
  // workspace.
  WRKSET(before, st);
  WRKCRE(Field::of(tmp.file("no/parent")), st);
  EXPECT_NE(st, 0);
}

TEST(Wrksys, CopySettlesTheFormatAndRefusesExistingTargets) {
  TempDir tmp;
  fs::path ws = makeWorkspace(tmp.path() / "ws");
  fs::create_directories(tmp.path() / "taken");
  MessageCapture cap;
  int32_t st = 9;
  // taken is an empty plain directory, so the refusal comes from the directory test and not from
  // the workspace test.
  WRKCPY(Field::of(ws.string()), Field::of((tmp.path() / "taken").string()), st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(fs::is_empty(tmp.path() / "taken"));
  WRKCPY(Field::of((tmp.path() / "nows").string()), Field::of((tmp.path() / "c0").string()), st);
  EXPECT_EQ(st, -1);

  // The switch agrees with the source: a plain copy, every coverage externalled and logged.
  gvSetNames83(true);
  WRKCPY(Field::of(ws.string()), Field::of((tmp.path() / "c1").string()), st);
  ASSERT_EQ(st, 0) << cap.text();
  EXPECT_TRUE(fs::exists(tmp.path() / "c1" / "tablo" / "gav.dir"));
  std::string log = fileBytes(tmp.path() / "c1" / "roads" / "log");
  ASSERT_GE(log.size(), 28u);
  // The date takes 8 characters and the time 4, so the three zeros start at 12 and fill widths 4,
  // 6 and 6; together that makes the 28 asked for above.
  EXPECT_EQ(log.substr(12, 16), "   0     0     0");
  EXPECT_NE(log.find("externalall\n"), std::string::npos);

  // The switch off: the copy is converted to PRE-7.0 names.
  gvSetNames83(false);
  WRKCPY(Field::of(ws.string()), Field::of((tmp.path() / "c2").string()), st);
  EXPECT_EQ(st, 0) << cap.text();
  EXPECT_TRUE(fs::exists(tmp.path() / "c2" / "tablo" / "gavdr9")) << cap.text();
  EXPECT_FALSE(fs::exists(tmp.path() / "c2" / "tablo" / "gav.dir"));
  RESET83();
  EXPECT_TRUE(fs::exists(ws / "tablo" / "gav.dir"));  // the source is untouched

  // Rename onto a free name, then back onto a taken one.
  WRKRNM(Field::of((tmp.path() / "c1").string()), Field::of((tmp.path() / "moved").string()), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(tmp.path() / "moved" / "roads"));
  WRKRNM(Field::of((tmp.path() / "moved").string()), Field::of((tmp.path() / "taken").string()), st);
  EXPECT_EQ(st, -1);
}

TEST(Wrksys, SetsPlainAndMissingDirectories) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "plain");
  InDir here(tmp.path());
  int32_t st = 9;
  WRKSET(Field::of((tmp.path() / "plain").string()), st);
  EXPECT_EQ(st, -1);
  // Status -1 still means that the directory was entered.
  EXPECT_EQ(fs::current_path(), tmp.path() / "plain");
  WRKSET(Field::of((tmp.path() / "missing").string()), st);
  EXPECT_EQ(st, -2);
}

TEST(Wrksys, ExternalsEveryCoverageButNotInsideCoverages) {
  TempDir tmp;
  fs::path ws = tmp.path() / "ws";
  int32_t st = 0;
  CREIFT(Field::of((ws / "DUMMY").string()), st);
  fs::create_directories(ws / "group");
  for (int i = 0; i < 450; ++i) {
    // Even numbers go to ws and odd ones to group, 225 each. The walk takes those in ws first and
    // flushes at 199, flushes again after 173 of group, and leaves 52 for the flush at the end of
    // externalAll.
    fs::path c = (i % 2 ? ws / "group" : ws) / numbered("c", i);
    CCREAT(Field::of(c.string()), st);
    ASSERT_EQ(st, 0);
  }
  // A coverage directory inside a coverage is not a data set of the walk.
  CCREAT(Field::of((ws / "c0" / "inner").string()), st);
  MessageCapture cap;
  externalAll(Field::of(ws.string()), st);
  EXPECT_EQ(st, 0);
  int externalled = 0;
  for (const auto& [sev, line] : cap.lines()) externalled += line.find("Externalled geo_dataset") != std::string::npos;
  EXPECT_EQ(externalled, 450);
  EXPECT_FALSE(fs::exists(ws / "c0" / "inner" / "log"));
  EXPECT_TRUE(fs::exists(ws / "group" / "c1" / "log"));

  EXTCMD(Field::of((ws / "none").string()), Field::of("x"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("does not exist"));
}

TEST(Wrksys, ListsTinsImagesAndExternalsGrids) {
  TempDir tmp;
  fs::path ws = makeWorkspace(tmp.path() / "ws");
  fs::create_directories(ws / "surf");
  std::ofstream(ws / "surf" / "tinhdr.adf") << "h";
  fs::create_directories(ws / "old");
  std::ofstream(ws / "old" / "hdr.tin") << "h";
  std::string bmp(54, '\0');
  // A bitmap header alone, 14 bytes of file header and 40 of image header, for 1 by 1 pixel at 24
  // bits a pixel; no pixel data follows.
  bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 24;
  std::ofstream(ws / "pic.bmp", std::ios::binary) << bmp;
  fs::create_directories(ws / "elev");
  std::ofstream(ws / "elev" / "grid.hdr") << "g";

  std::vector<char> names(4 * 64, ' '), formats(4 * 16, ' ');
  auto slot = [](const std::vector<char>& a, int w, int i) {
    return Field::str(CText(a).subspan(static_cast<std::size_t>(i * w), static_cast<std::size_t>(w)));
  };
  int32_t k = 1, found = 0, st = 9;
  WRKTIN(Field::of(ws.string()), 4, k, names, 64, found, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(found, 2);
  EXPECT_EQ(slot(names, 64, 0), (ws / "old").string());
  EXPECT_EQ(slot(names, 64, 1), (ws / "surf").string());
  k = 1;
  WRKIMG(Field::of(ws.string()), 4, k, names, 64, formats, 16, found, st);
  ASSERT_EQ(st, 0);
  // Other entries may be identified as images too, so the count is a lower bound and pic.bmp is
  // looked up by name.
  ASSERT_GE(found, 1);
  bool pic = false;
  for (int i = 0; i < found; ++i)
    if (slot(names, 64, i) == (ws / "pic.bmp").string()) pic = slot(formats, 16, i) != "UNKNOWN";
  EXPECT_TRUE(pic);
  k = 1;
  WRKTIN(Field::of((ws / "missing").string()), 4, k, names, 64, found, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(found, 0);

  // A grid is externalled and logged without the coverage templates.
  MessageCapture cap;
  EXTERNL(Field::of((ws / "elev").string()), st);
  EXPECT_EQ(st, 0) << cap.text();
  EXPECT_FALSE(cap.has("TIC and BND"));
  EXPECT_NE(fileBytes(ws / "elev" / "log").find("external " + (ws / "elev").string()), std::string::npos);
}

TEST(Wrksys, CopyWhoseConversionWasInterruptedGivesMinusFour) {
  TempDir tmp;
  fs::path ws = makeWorkspace(tmp.path() / "ws");
  MessageCapture cap;
  // The break hook is called directly, so the interruption is in place before the copy starts and
  // no signal is sent.
  cvwOnBreak(SIGINT);
  std::signal(SIGINT, SIG_DFL);
  // With the switch off the 8.3 copy has to be converted; if the two agreed, WRKCPY would return 0
  // before looking at the break.
  gvSetNames83(false);
  int32_t st = 9;
  WRKCPY(Field::of(ws.string()), Field::of((tmp.path() / "copy").string()), st);
  EXPECT_EQ(st, -4);
  // The conversion ran to its end all the same.
  EXPECT_TRUE(fs::exists(tmp.path() / "copy" / "tablo" / "gavdr9"));
  // Without this the next conversion in the same process could still see the old break.
  cvwResetBreakForTests();
  RESET83();
}
