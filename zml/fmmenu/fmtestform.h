// Test support of the form reader's tests: a form menu file written from its text, opened,
// checked and read into the working copy, with the messages it gave.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"
#include "zml/fmmenu/fmread.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

class FormFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    FMINI();
  }
  // Writes a file of the text under the name in the test's directory: its path.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_.file(name);
    std::ofstream(path) << text;
    return path;
  }
  // Reads the body (after the header line "7") as a form file: FMREAD's status. The messages
  // go to messages_; the file must be closed afterwards.
  int32_t read(const std::string& body) {
    std::string path = write("f.menu", "7\n" + body);
    int32_t unit = 0, st = 0, result = 0;
    MNOPEN(Chars<128>(path), unit, st);
    EXPECT_EQ(st, 0);
    MNVLID(unit, Chars<128>(path), 7, result);
    EXPECT_EQ(result, 0);
    int32_t plain = 0, version = 0;
    MNUNIT(unit, plain, version);
    MessageCapture capture;
    FMREAD(unit, st);
    EXPECT_FALSE(gvUnitIsOpen(plain)) << "the form file stays open";
    messages_ = capture.text();
    return st;
  }
  // The field number of a name (0 when none).
  static int field(const char* name) {
    const FmMenu& f = fmmenu();
    for (int i = 1; i <= f.NFIELD; ++i)
      if (f.FLDNAM[i].view() == name) return i;
    return 0;
  }
  static std::string text(int32_t h) { return h > 0 ? strtext(h) : std::string(); }
  static bool bit(int i, int32_t b) { return FLDQFL(b, fmmenu().OPTION[i]); }
  TempDir dir_;
  std::string messages_;
};
