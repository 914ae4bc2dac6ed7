// Scroll and choice lists of form menus at dxfimport's layer prompt, in a window: the lists are
// built from the sources the [GET...] functions list, rebuilt only when their source changed,
// and a picked entry reaches its variable as data.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvfeat/tabletest.h"
#include "tests/dxf/dxfrun.h"

namespace {

class DxfFormLists : public DxfWorkspace {
 protected:
  // Runs dxfimport with the form file, the lines typed before and after "&menu f.menu &form"
  // and the window events.
  Outcome run(const std::string& form, const std::string& typed, const std::vector<std::string>& events,
              const std::string& cover, const std::string& before = "") {
    write("f.menu", "7\n" + form);
    return scripted(cover, "&terminal 9999\n" + before + "&menu f.menu &form\n" + typed, events);
  }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
};

// Counts the list rebuilds that the MENU trace reports.
std::size_t rebuilds(const std::string& output) {
  std::size_t n = 0;
  for (std::size_t at = output.find("fl2scr - rebuilding"); at != std::string::npos;
       at = output.find("fl2scr - rebuilding", at + 1))
    ++n;
  return n;
}

// A FILE list over a folder shows its files; the file picked from it reaches the variable as
// its name, and its ";" and "&TYPE" never run.
TEST_F(DxfFormLists, AFileListShowsTheFolderAndAPickedNameIsData) {
  std::filesystem::create_directory(dir_ / "files");
  write("files/one.txt", "1\n");
  write("files/a;&TYPE INJECTED", "2\n");
  const std::string form = "Files %f\n %b\n%f INPUT v 30 SCROLL YES ROWS 4 FILE '" + path("files") +
                           "/*'\n%b BUTTON Go &listvar v\n";
  Outcome r = run(form, "end\ny\n",
                  {"dump Form " + path("d1.txt"), "select Form#2 0", "dump Form " + path("d2.txt"),
                   "click left Form#3", "close Form"},
                  "filelist");
  EXPECT_NE(control(read("d1.txt"), 2).find("entries \"a;&TYPE INJECTED\" \"one.txt\" selected 0"),
            std::string::npos)
      << read("d1.txt");
  EXPECT_NE(control(read("d2.txt"), 2).find("selected 0"), std::string::npos) << read("d2.txt");
  // The picked name reaches V as the file's full name, as the file list's check gives it.
  EXPECT_NE(r.output.find("V                                 " + path("files/a;&TYPE INJECTED")), std::string::npos)
      << r.output;
  EXPECT_FALSE(has(r, "\nINJECTED")) << r.output;
}

// A list whose specification names a field's variable is rebuilt when that field changes, and
// only then: a begin with the same specification keeps the entries.
TEST_F(DxfFormLists, AListNamingAFieldsVariableIsRebuiltWhenTheFieldChanges) {
  for (const char* d : {"a", "b"}) std::filesystem::create_directory(dir_ / d);
  write("a/in_a.txt", "1\n");
  write("b/in_b1.txt", "1\n");
  write("b/in_b2.txt", "1\n");
  const std::string form =
      "Dir %d\nFiles %f\n %s %b\n%d INPUT dir 60 CHARACTER\n%f INPUT v 30 SCROLL YES ROWS 4 FILE '%DIR%/*'\n"
      "%s SETBUTTON 'Use b' dir " + path("b") + "\n%b BUTTON Go &type picked [value v]\n";
  Outcome r = run(form, "end\ny\n",
                  {"dump Form " + path("d1.txt"), "click left Form#5", "dump Form " + path("d2.txt"),
                   "click left Form#6", "dump Form " + path("d3.txt"), "close Form"},
                  "varlist", "&trace& menu\n&sv dir = " + path("a") + "\n");
  EXPECT_NE(control(read("d1.txt"), 4).find("entries \"in_a.txt\" selected 0"), std::string::npos) << read("d1.txt");
  EXPECT_NE(control(read("d2.txt"), 4).find("entries \"in_b1.txt\" \"in_b2.txt\" selected 0"), std::string::npos)
      << read("d2.txt");
  // The button's line ran and the form was begun again: nothing changed, nothing rebuilt.
  EXPECT_TRUE(has(r, "\npicked " + path("b/in_b1.txt") + "\n")) << r.output;
  EXPECT_EQ(rebuilds(r.output), 2u) << r.output;
  EXPECT_NE(control(read("d3.txt"), 4).find("entries \"in_b1.txt\" \"in_b2.txt\""), std::string::npos)
      << read("d3.txt");
}

// An ITEM list of a coverage that does not exist has one blank entry and says why.
TEST_F(DxfFormLists, AnItemListOfAMissingCoverageShowsOneBlankEntryAndItsMessage) {
  const std::string form = "Item %f\n %b\n%f INPUT v 30 SCROLL YES ROWS 4 ITEM nosuchcover -POLY\n"
                           "%b BUTTON Go &type go\n";
  Outcome r = run(form, "end\ny\n", {"dump Form " + path("d1.txt"), "close Form"}, "itemlist");
  const std::string d = read("d1.txt");
  EXPECT_NE(control(d, 2).find("entries \"\" selected 0"), std::string::npos) << d;
  EXPECT_NE(control(d, 4).find("\"Field F is incorrectly defined\""), std::string::npos) << d << r.output;
}

// A list of more than 400 entries shows the first 400 and says so.
TEST_F(DxfFormLists, AListCutAt400EntriesSaysSo) {
  std::filesystem::create_directory(dir_ / "many");
  for (int i = 0; i < 401; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "many/f%03d.txt", i);
    write(name, "x\n");
  }
  const std::string form = "Files %f\n %b\n%f INPUT v 30 SCROLL YES ROWS 4 FILE '" + path("many") +
                           "/*'\n%b BUTTON Go &type go\n";
  run(form, "end\ny\n", {"dump Form " + path("d1.txt"), "close Form"}, "cutlist");
  const std::string d = read("d1.txt"), list = control(d, 2);
  EXPECT_NE(list.find("\"f399.txt\""), std::string::npos) << d;
  EXPECT_EQ(list.find("\"f400.txt\""), std::string::npos) << d;
  EXPECT_NE(control(d, 4).find("\"Only 400 choices are shown\""), std::string::npos) << d;
}

// Help on a FILE INPUT pops up the folder's files; the file picked there becomes the value.
TEST_F(DxfFormLists, HelpOnAFileInputPopsUpItsFiles) {
  std::filesystem::create_directory(dir_ / "files");
  write("files/one.txt", "1\n");
  write("files/two.txt", "2\n");
  const std::string form = "File %f\n %b\n%f INPUT v 60 FILE '" + path("files") +
                           "/*'\n%b BUTTON Go &type picked [value v]\n";
  Outcome r = run(form, "end\ny\n",
                  {"click right Form#2", "dump Popup " + path("p.txt"), "select Popup#1101 1 double",
                   "click left Form#3", "close Form"},
                  "helplist");
  EXPECT_NE(read("p.txt").find("entries \"one.txt\" \"two.txt\""), std::string::npos) << read("p.txt") << r.output;
  EXPECT_TRUE(has(r, "two.txt\n")) << r.output;
}

// Help on a SYMBOL INPUT chooses in the "Symbols" form; the form it came from gets the number.
TEST_F(DxfFormLists, HelpOnASymbolInputChoosesInTheSymbolsForm) {
  const std::string form = "Symbol %s\n %b\n%s INPUT sym 10 SYMBOL -MARKER -RANGE 1-5\n%b BUTTON Go &type picked [value sym]\n";
  Outcome r = run(form, "end\ny\n",
                  {"click right Form#2", "dump Symbols " + path("s.txt"), "select Symbols#1 3", "click left Form#3",
                   "close Form"},
                  "helpsym");
  EXPECT_NE(control(read("s.txt"), 1).find("entries \"1\" \"2\" \"3\" \"4\" \"5\""), std::string::npos)
      << read("s.txt") << r.output;
  EXPECT_TRUE(has(r, "\npicked 4\n")) << r.output;
}

// [GETSYMBOL] on the window terminal opens the "Symbols" form: its list holds the range's
// numbers, a pick answers the number, NONE nothing, and OTHER asks for the number.
TEST_F(DxfFormLists, GetSymbolChoosesInTheSymbolsForm) {
  struct Case {
    const char* event;
    const char* answer;
  };
  const Case cases[] = {{"select Symbols#1 2", "sym=3"},
                        {"click left Symbols#2", "sym="},
                        {"click left Symbols#3\ntext Response#2 \"4\"\nclick left Response#3", "sym=4"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    write("events.txt", "dump Symbols " + path("s.txt") + "\n" + c.event + "\n");
    Outcome r = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "sym" + std::to_string(++n)},
                            "&terminal 9999\n&type sym=[getsymbol -marker -range 1-5 -none -other]\nend\ny\n",
                            {{"GAV_WIN32_SCRIPT", path("events.txt")}});
    const std::string d = read("s.txt");
    EXPECT_NE(d.find("\"Symbols\" class DialogClass"), std::string::npos) << d;
    EXPECT_NE(control(d, 1).find("entries \"1\" \"2\" \"3\" \"4\" \"5\""), std::string::npos) << d;
    EXPECT_NE(control(d, 2).find("\"none\""), std::string::npos) << d;
    EXPECT_NE(control(d, 3).find("\"other\""), std::string::npos) << d;
    EXPECT_TRUE(has(r, std::string("\n") + c.answer + "\n")) << r.output;
  }
}

// A FILE list over a folder is dated by the folder: the next begin rebuilds it after a file was
// added there, and keeps its entries when nothing changed.
TEST_F(DxfFormLists, AFileListIsRebuiltAfterAFileIsAddedAndNotOtherwise) {
  std::filesystem::create_directory(dir_ / "files");
  write("files/one.txt", "1\n");
  write("files/two.txt", "2\n");
  const std::string form = "Files %f\n %a %g\n%f INPUT v 30 SCROLL YES ROWS 4 FILE '" + path("files") +
                           "/*'\n%a BUTTON Add &type added [copy " + path("files/one.txt") + " " +
                           path("files/three.txt") + "]\n%g BUTTON Go &type same\n";
  Outcome r = run(form, "end\ny\n",
                  {"dump Form " + path("d1.txt"), "click left Form#4", "dump Form " + path("d2.txt"),
                   "click left Form#3", "dump Form " + path("d3.txt"), "close Form"},
                  "fresh", "&trace& menu\n");
  EXPECT_TRUE(has(r, "\nsame\n")) << r.output;
  EXPECT_TRUE(has(r, "\nadded 0\n")) << r.output;
  EXPECT_NE(control(read("d2.txt"), 2).find("entries \"one.txt\" \"two.txt\" selected 0"), std::string::npos)
      << read("d2.txt");
  EXPECT_NE(control(read("d3.txt"), 2).find("entries \"one.txt\" \"three.txt\" \"two.txt\""), std::string::npos)
      << read("d3.txt");
  // The first begin and the begin after the copy built the list; the begin after "same" did not.
  EXPECT_EQ(rebuilds(r.output), 2u) << r.output;
}

// A pick in a CHOICE list gives the picked display to the field's variable and its paired value
// to the list's variable, also after another form with a CHOICE list in the same field was shown.
TEST_F(DxfFormLists, AChoiceListPickGivesItsPairedValue) {
  write("b.menu", "7\nColour %c\n %d\n%c INPUT colour 20 SCROLL YES ROWS 3 CHOICE -PAIRS Blue b Black k -VAR bcode\n"
                  "%d BUTTON Done &return\n");
  const std::string form = "Fruit %c\n %o %g\n%c INPUT fruit 20 SCROLL YES ROWS 3 CHOICE -PAIRS Apple a Pear p -VAR "
                           "code\n%o BUTTON Other &menu " + path("b.menu") + " &form\n%g BUTTON Go &listvar fruit code\n";
  Outcome r = run(form, "end\ny\n",
                  {"dump Form " + path("d1.txt"), "click left Form#3", "dump Form " + path("d2.txt"),
                   "click left Form#3", "select Form#2 1", "click left Form#4", "dump Form " + path("d3.txt"),
                   "close Form"},
                  "choices");
  EXPECT_NE(control(read("d1.txt"), 2).find("entries \"Apple\" \"Pear\" selected 0"), std::string::npos)
      << read("d1.txt");
  EXPECT_NE(control(read("d2.txt"), 2).find("entries \"Blue\" \"Black\""), std::string::npos) << read("d2.txt");
  EXPECT_NE(r.output.find("FRUIT                             Pear"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("CODE                              p"), std::string::npos) << r.output;
}

}  // namespace

// Typed values of list-typed inputs are checked by their list: a coverage that does not exist
// is refused with the field's error text and the variable keeps its value; a unique prefix of a
// choice becomes the whole choice.
TEST_F(DxfFormLists, TypedListValuesAreCheckedByTheirList) {
  coverageWith(path("roads"), {2});
  const std::string form = "Values %c %p\n %b\n%c INPUT v 30 COVERAGE *\n%p INPUT w 20 CHOICE apple apricot banana\n"
                           "%b BUTTON Go &listvar v w\n";
  Outcome r = run(form, "end\ny\n",
                  {"text Form#2 \"nosuchcover\"", "key Form#2 RETURN", "dump Form " + path("d1.txt"),
                   "text Form#3 \"ban\"", "key Form#3 RETURN", "dump Form " + path("d2.txt"), "click left Form#4",
                   "close Form"},
                  "typedlist", "&sv v = roads\n");
  EXPECT_NE(control(read("d1.txt"), 5).find("\"Invalid coverage\""), std::string::npos) << read("d1.txt") << r.output;
  EXPECT_NE(control(read("d2.txt"), 3).find("\"banana\""), std::string::npos) << read("d2.txt");
  // V keeps the coverage it named, as its full name.
  EXPECT_NE(r.output.find("V                                 " + path("roads") + "\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("W                                 banana"), std::string::npos) << r.output;
  EXPECT_FALSE(has(r, "nosuchcover\n")) << r.output;
}
