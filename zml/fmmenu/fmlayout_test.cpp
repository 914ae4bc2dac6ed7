// Forms rewritten for the display class: the class 1 expansions of sliders and choices with
// the column shifts they cause (right of column 128 too), the class 2 typing boxes and value
// boxes, the limits, and forms of labels only.
#include "zml/fmmenu/fmtestform.h"

namespace {
// A layout line of texts at their columns.
std::string at(std::initializer_list<std::pair<int, const char*>> parts) {
  std::string line;
  for (const auto& [column, s] : parts) {
    // Pads with blanks up to the column before the text, so {2, "%n"}, {6, "%m"} gives " %n  %m".
    // Parts must come in rising column order: resize would cut off text already standing at or
    // beyond the column.
    line.resize(std::size_t(column - 1), ' ');
    line += s;
  }
  return line;
}
// Builds a row of n one-letter labels, each a field of its own, to bring the field table close to
// its limit: carets(3) is "a ^a ^a".
std::string carets(int n) {
  std::string s = "a";
  for (int i = 1; i < n; ++i) s += " ^a";
  return s;
}

// Adds the layout step to the form file fixture. A test reads a form first, then calls layout,
// which rewrites the same working copy; another layout from the original form needs another read.
class FormLayoutTest : public FormFileTest {
 protected:
  int32_t layout(int32_t dclass) {
    MessageCapture capture;
    // A value the layout does not return, so a status left unset shows up in the test.
    int32_t st = -9;
    FMRDCL(dclass, st);
    messages_ = capture.text();
    return st;
  }
};
}  // namespace

TEST_F(FormLayoutTest, ClassTwoSplitsTypingListsAndSliders) {
  // M shares the row of N and is passed over when the list's place is sought; K, one row down and
  // at the same column, is the first that qualifies. The list is therefore inserted as field 3,
  // and K and S move up by one.
  ASSERT_EQ(read(at({{2, "%n"}, {6, "%m"}}) + "\n" + at({{2, "%k"}}) + "\n" + at({{10, "%s"}}) + "\n"
                 "%n INPUT cov 20 TYPEIN YES SCROLL YES COVERAGE\n%m INPUT a 2 INTEGER\n%k INPUT b 2 INTEGER\n"
                 "%s SLIDER v 30 TYPEIN NO INTEGER 0 100\n"),
            0)
      << messages_;
  ASSERT_EQ(layout(2), 0) << messages_;
  const FmMenu& f = fmmenu();
  // Four fields as read, one more for the list and one more for the slider's value box.
  ASSERT_EQ(f.NFIELD, 6);
  // The typing box keeps its place; its list comes before the next field below it.
  EXPECT_EQ(f.FLDNAM[1].view(), "N");
  EXPECT_TRUE(bit(1, 12));
  EXPECT_FALSE(bit(1, 13));
  EXPECT_EQ(f.FLDNAM[2].view(), "M");
  EXPECT_EQ(f.FLDNAM[3].view(), "N*");
  EXPECT_EQ(f.FLDTYP[3], kFldInput);
  EXPECT_FALSE(bit(3, 12));
  EXPECT_TRUE(bit(3, 13));
  EXPECT_EQ(f.FLDROW[3], 2);
  EXPECT_EQ(f.FLDCOL[3], 2);
  EXPECT_EQ(text(f.LSTLIN[3]), " ");
  EXPECT_NE(f.LSTLIN[3], f.LSTLIN[1]);  // a copy with its own handles
  EXPECT_EQ(f.FLDNAM[4].view(), "K");
  // A slider without typing: a display box, then the scale.
  EXPECT_EQ(f.FLDNAM[5].view(), "S");
  EXPECT_EQ(f.FLDTYP[5], kFldDisplay);
  EXPECT_EQ(f.FLDCOL[5], 10);
  EXPECT_EQ(f.FLDWID[5], 5);
  EXPECT_EQ(f.FLDVAR[5].view(), "V");
  EXPECT_EQ(f.FLDNAM[6].view(), "S*");
  EXPECT_EQ(f.FLDTYP[6], kFldSlider);
  // The scale gives up six columns to the box of width 5 and a blank: it starts at 10 + 6 and
  // keeps 30 - 6.
  EXPECT_EQ(f.FLDCOL[6], 16);
  EXPECT_EQ(f.FLDWID[6], 24);
  // The scale reaches furthest right: 16 + 24 - 1.
  EXPECT_EQ(f.FRMWID, 39);
  EXPECT_EQ(f.FRMLIN, 6);  // the list's five rows from row 2
}

// Without a TYPEIN option the slider accepts typing, so the value box is an INPUT field. It comes
// from a copy of the slider, which is why it has the type and bounds as well.
TEST_F(FormLayoutTest, ClassTwoSliderWithTypingIsAnInputBox) {
  ASSERT_EQ(read(" %s\n%s SLIDER v 30 REAL 0 2\n"), 0) << messages_;
  ASSERT_EQ(layout(2), 0);
  const FmMenu& f = fmmenu();
  EXPECT_EQ(f.FLDTYP[1], kFldInput);
  EXPECT_TRUE(bit(1, 19));
  EXPECT_TRUE(bit(1, 11));
  EXPECT_EQ(f.FLDTY2[1], kTyReal);
  EXPECT_EQ(f.FLDHIH[1], 2);
  // A scale too narrow for the value box in front of it.
  ASSERT_EQ(read(" %s\n%s SLIDER v 30 REAL 0 2\n"), 0);
  // Set directly in the table after reading: 5 - 6 leaves -1 for the scale, and a width below 0 is
  // refused.
  fmmenu().FLDWID[1] = 5;
  EXPECT_EQ(layout(2), 9038);
  EXPECT_NE(messages_.find("Slider field S width is too small"), std::string::npos) << messages_;
}

// The bounds "0" and "100" give a value field of 3 and labels of 4 and 6, which leaves 30 - 3 - 4
// - 6 = 17 for the scale. Glued fields then follow one another with a column between, at 14, 19
// and 37. The group now ends so far right that the next field must start at 44, so T moves by 3. U
// starts at the same column and moves too, while W at 12 stays.
TEST_F(FormLayoutTest, ClassOneSliderBecomesValueLabelsAndScale) {
  ASSERT_EQ(read(at({{10, "%s"}, {41, "%t"}}) + "\n" + at({{41, "%u"}}) + "\n" + at({{12, "%w"}}) + "\n"
                 "%s SLIDER v 30 TYPEIN YES INITIAL 7 INTEGER 0 100\n%t INPUT a 2 INTEGER\n%u INPUT b 2 INTEGER\n"
                 "%w INPUT c 2 INTEGER\n"),
            0)
      << messages_;
  const FmMenu& f = fmmenu();
  ASSERT_EQ(f.FLDCOL[2], 41);
  // Kept before the layout, because afterwards entry 1 is the value field and the slider has moved
  // to entry 3.
  int32_t initial = f.INIVAL[1];
  ASSERT_EQ(layout(1), 0) << messages_;
  ASSERT_EQ(f.NFIELD, 7);
  struct Expect {
    int32_t kind, col, width;
    const char* name;
    const char* value;
    bool glued;
  } expect[] = {
      {kFldInput, 10, 3, "", "", false},      {kFldLabel, 14, 4, "", "(0)", true},  {kFldSlider, 19, 17, "S", "", true},
      {kFldLabel, 37, 6, "", "(100)", true},  {kFldInput, 44, 2, "T", "", false},   {kFldInput, 44, 2, "U", "", false},
      {kFldInput, 12, 2, "W", "", false},
  };
  for (int i = 1; i <= 7; ++i) {
    const Expect& e = expect[i - 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(f.FLDTYP[i], e.kind);
    EXPECT_EQ(f.FLDCOL[i], e.col);
    EXPECT_EQ(f.FLDWID[i], e.width);
    EXPECT_EQ(f.FLDNAM[i].view(), e.name);
    if (f.FLDTYP[i] == kFldLabel) {
      // Only labels have their text compared.
      EXPECT_EQ(text(f.FLDVAL[i]), e.value);
    }
    EXPECT_EQ(bit(i, 17), e.glued);
  }
  // The value field takes the slider's variable, bounds and INITIAL handle.
  EXPECT_EQ(f.FLDVAR[1].view(), "V");
  EXPECT_TRUE(bit(1, 11));
  EXPECT_TRUE(bit(1, 19));
  // The value field's options are cleared and set anew, so the slider's typing bit does not carry
  // over.
  EXPECT_FALSE(bit(1, 12));
  EXPECT_EQ(f.FLDHIH[1], 100);
  EXPECT_EQ(f.INIVAL[1], initial);
  // The scale has a copy of the text under another handle, so each field can release its own.
  EXPECT_NE(f.INIVAL[3], initial);
  EXPECT_EQ(text(f.INIVAL[3]), "7");
  // T and U end furthest right: 44 + 2 - 1.
  EXPECT_EQ(f.FRMWID, 45);
}

// Bounds are cut toward zero, not rounded: 0.5 shows as 0 and 2.5 as 2. The labels are entries 2
// and 4, on either side of the scale.
TEST_F(FormLayoutTest, ClassOneRealSliderLabelsAreWholeNumbers) {
  ASSERT_EQ(read(" %s\n%s SLIDER v 30 TYPEIN NO REAL 0.5 2.5\n"), 0) << messages_;
  ASSERT_EQ(layout(1), 0);
  const FmMenu& f = fmmenu();
  EXPECT_EQ(f.FLDTYP[1], kFldDisplay);
  EXPECT_EQ(text(f.FLDVAL[2]), "(0)");
  EXPECT_EQ(text(f.FLDVAL[4]), "(2)");
}

TEST_F(FormLayoutTest, ClassOneSliderLimitsAndWidth) {
  // Five-digit bounds take 5 for the value field and 8 for each label, so 21 - 5 - 8 - 8 leaves 0;
  // a scale needs at least 1.
  ASSERT_EQ(read(" %s\n%s SLIDER v 21 INTEGER 10000 99999\n"), 0) << messages_;
  EXPECT_EQ(layout(1), 9035);
  EXPECT_NE(messages_.find("Slider field S width is too small (line 3)"), std::string::npos) << messages_;
  // 97 labels and the slider make 98 fields, and the three more it needs would make 101.
  ASSERT_EQ(read(carets(97) + "\n %s\n%s SLIDER v 30 INTEGER 0 100\n"), 0) << messages_;
  EXPECT_EQ(layout(1), 9015);
  EXPECT_NE(messages_.find("Limit of 100 fields exceeded (line 4)"), std::string::npos) << messages_;
}

// Either rewrite adds a single field, but class 2 already refuses at 99 fields, here 98 labels and
// the one to be split.
TEST_F(FormLayoutTest, ClassTwoLimits) {
  ASSERT_EQ(read(carets(98) + "\n %n\n%n INPUT cov 20 TYPEIN YES SCROLL YES COVERAGE\n"), 0) << messages_;
  EXPECT_EQ(layout(2), 9016);
  EXPECT_NE(messages_.find("Limit of 100 fields exceeded. Too many TYPEIN YES and SCROLL YES options"),
            std::string::npos);
  ASSERT_EQ(read(carets(98) + "\n %s\n%s SLIDER v 30 INTEGER 0 100\n"), 0) << messages_;
  EXPECT_EQ(layout(2), 9017);
  EXPECT_NE(messages_.find("Limit of 100 fields exceeded because SLIDERS take up 2 fields"), std::string::npos);
}

TEST_F(FormLayoutTest, ClassOneChoiceBecomesSetButtons) {
  struct Case {
    const char* initial;
    // Whether each button carries the initial mark. With no INITIAL the first button gets it; with
    // one, the first gets it only if its value matches.
    bool first, second;
  } cases[] = {{"", true, false}, {"INITIAL y", true, false}, {"INITIAL n", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    ASSERT_EQ(read(" %c %d\n%c CHOICE v HELP 'why' " + std::string(c.initial) + " 'Yes' y 'No' n\n%d INPUT w 2 INTEGER\n"),
              0)
        << messages_;
    ASSERT_EQ(layout(1), 0) << messages_;
    const FmMenu& f = fmmenu();
    ASSERT_EQ(f.NFIELD, 3);
    for (int i : {1, 2}) {
      EXPECT_EQ(f.FLDTYP[i], kFldSetButton);
      EXPECT_EQ(f.FLDNAM[i].view(), "C");
      EXPECT_EQ(f.FLDVAR[i].view(), "V");
      EXPECT_TRUE(bit(i, 4));
      EXPECT_EQ(text(f.HLPTXT[i]), "why");
    }
    // Each button has its own copy of the help text, so releasing one leaves the other intact.
    EXPECT_NE(f.HLPTXT[1], f.HLPTXT[2]);
    EXPECT_EQ(text(f.FLDVAL[1]), "Yes");
    EXPECT_EQ(text(f.INIVAL[1]), "y");
    EXPECT_EQ(f.FLDWID[1], 3);
    EXPECT_EQ(f.FLDCOL[1], 2);
    EXPECT_EQ(text(f.FLDVAL[2]), "No");
    EXPECT_EQ(f.FLDWID[2], 2);
    // One column after the first button: 2 + 3 + 1.
    EXPECT_EQ(f.FLDCOL[2], 6);
    EXPECT_TRUE(bit(2, 17));
    EXPECT_EQ(bit(1, 2), c.first);
    EXPECT_EQ(bit(2, 2), c.second);
    // The handle moved to the button, and the zero left behind keeps the choice table from owning
    // it as well.
    EXPECT_EQ(f.CHCLAB[1], 0);  // the labels now belong to the buttons
    // The field after the choice keeps its place: the buttons fit the choice's width.
    EXPECT_EQ(f.FLDCOL[3], 9);
  }
}

// The shift table is sized by the rightmost column in use, here 170, so columns past 128 have
// entries too.
TEST_F(FormLayoutTest, ClassOneShiftsFieldsRightOfColumn128) {
  ASSERT_EQ(read(at({{130, "%s"}, {161, "%t"}}) + "\n" + at({{170, "%u"}}) + "\n"
                 "%s SLIDER v 30 INTEGER 0 100\n%t INPUT a 2 INTEGER\n%u INPUT b 2 INTEGER\n"),
            0)
      << messages_;
  ASSERT_EQ(fmmenu().FLDCOL[2], 161);
  ASSERT_EQ(layout(1), 0) << messages_;
  const FmMenu& f = fmmenu();
  EXPECT_EQ(f.FLDCOL[1], 130);
  EXPECT_EQ(f.FLDCOL[3], 139);
  EXPECT_EQ(f.FLDCOL[4], 157);
  // The slider's group starts at 130 and has grown to 33 columns, so the next field may start at
  // 130 + 33 + 1.
  EXPECT_EQ(f.FLDCOL[5], 164);  // three columns further, as the slider grew
  // Shifts add up from left to right, so the 3 entered at column 161 also reaches column 170.
  EXPECT_EQ(f.FLDCOL[6], 173);  // and so does what lies further right on another row
}

TEST_F(FormLayoutTest, ClassOneShowsListsAndSymbolsAsText) {
  std::string icon = write("go.icon", "icon\n");
  ASSERT_EQ(read(" %l %d %b\n%l INPUT cov 20 SCROLL YES COVERAGE\n%d DISPLAY s 5 SYMBOL markers\n"
                 "%b BUTTON ICON " + icon + " Go &run go\n"),
            0)
      << messages_;
  ASSERT_EQ(layout(1), 0);
  const FmMenu& f = fmmenu();
  // Class 1 has no scrolling lists, so an INPUT field that only scrolled must accept typing
  // instead.
  EXPECT_TRUE(bit(1, 12));
  EXPECT_FALSE(bit(1, 13));
  EXPECT_EQ(f.FLDTY2[2], 0);
  EXPECT_FALSE(bit(2, 16));
  // Released handles are set to 0, which marks the entry as holding no string.
  EXPECT_EQ(f.LSTLIN[2], 0);
  EXPECT_EQ(f.ICONAM[3], 0);
}

// Without fields other than labels, HASFLD is 0 and neither class rewrites the table; only the
// form's width and rows are worked out.
TEST_F(FormLayoutTest, LabelsOnlyChangeOnlyInWidthAndRows) {
  for (int32_t dclass : {1, 2}) {
    SCOPED_TRACE(dclass);
    ASSERT_EQ(read("Title ^here\n\n   A longer line\n"), 0) << messages_;
    FmMenu& f = fmmenu();
    EXPECT_EQ(f.HASFLD, 0);
    std::vector<int32_t> before(kFmRecordWords), after(kFmRecordWords);
    fmToRecord(before.data());
    int32_t lines = f.FRMLIN;
    ASSERT_EQ(layout(dclass), 0);
    // The last row decides: 13 characters from column 4 end at column 16.
    EXPECT_EQ(f.FRMWID, 16);
    EXPECT_EQ(f.FRMLIN, lines);
    // The width is the one value the layout may change here, so it is put back to 0 before the
    // whole records are compared.
    f.FRMWID = 0;
    fmToRecord(after.data());
    EXPECT_EQ(before, after);
  }
}
