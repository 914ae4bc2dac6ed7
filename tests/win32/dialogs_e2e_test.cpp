// The dialogs of the display as a command meets them: a form with a control of every class
// row, the events the modal wait returns for scripted input, and window dumps of the states.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace {
// Runs the probe in the test's own directory, handing it the window input and the screen settings
// as files named in the environment. The probe's event loop has no exit of its own, so a run lasts
// until the input ends.
RunResult dlgprobe(const TempDir& d, const std::vector<std::string>& script,
                   const std::vector<std::string>& config = {}) {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", config);
  return gavexec({"--program", binPath("dlgprobe"), "--types", ""}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")}, {"GAV_WIN32_CONFIG", d.file("screen.txt")}});
}

// The dump line of the control with this id.
std::string controlLine(const std::string& dump, int id) {
  // The blanks on both sides keep id 1 from matching 11 or 601.
  std::string key = " id " + std::to_string(id) + " ";
  for (size_t at = 0; at < dump.size();) {
    size_t end = dump.find('\n', at);
    // On a last line without a newline, end is npos and substr stops at the end of the text; the
    // break below then ends the loop.
    std::string line = dump.substr(at, end - at);
    if (line.find(key) != std::string::npos) return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}
}  // namespace

TEST(DialogEvents, EachScriptedActionComesBackAsItsEvent) {
  struct Case {
    const char* line;
    const char* event;
  };
  // Events read dialog, value, action. Command 3001 gives value 3001 - 3000 = 1, and 25003 gives
  // -(25003 - 25000) = -3. Button 602 was made as a further member of radio group 4, so the event
  // carries 4.
  const Case cases[] = {
      {"command \"Probe form\" 3001", "event 7 1 0"},
      {"command \"Probe form\" 25003", "event 7 -3 1001"},
      // 25000 itself is taken for an automatic id, which no group has.
      {"command \"Probe form\" 25000", "event 7 0 1001"},
      {"click left \"Probe form#602\"", "event 7 4 1001"},
      {"key \"Probe form#8\" RETURN", "event 7 8 1000"},
      {"click right \"Probe form#1\"", "event 7 1 1002"},
      {"close \"Probe form\"", "event 7 -99 -99"},
  };
  for (const Case& c : cases) {
    TempDir d;
    RunResult r = dlgprobe(d, {c.line});
    // Exit status 2 is the normal outcome here: the probe keeps waiting for events until the
    // script runs out.
    EXPECT_EQ(r.exit, 2) << c.line << "\n" << r.output;
    EXPECT_TRUE(hasLine(r.output, c.event)) << c.line << "\n" << r.output;
    EXPECT_TRUE(has(r.output, "End of window input")) << r.output;
    // The probe prints this text for a control that could not be created, so its absence shows the
    // form was complete.
    EXPECT_FALSE(has(r.output, "not made")) << r.output;
  }
}

// Control 3 is the check box, yet the event names control 2, the OK button.
TEST(DialogEvents, EnterOnACheckBoxPressesTheDefaultButton) {
  TempDir d;
  RunResult r = dlgprobe(d, {"key \"Probe form#3\" RETURN"});
  EXPECT_TRUE(hasLine(r.output, "event 7 2 1001")) << r.output;
}

TEST(DialogEvents, AnEditFieldClickedTwiceGivesOneCommand) {
  TempDir d;
  // The closing command yields event 7 5 0, which proves that the input went on past the second
  // click.
  RunResult r = dlgprobe(d, {"click left \"Probe form#8\"", "click left \"Probe form#8\"", "command \"Probe form\" 3005"});
  EXPECT_TRUE(hasLine(r.output, "event 7 8 1001")) << r.output;
  size_t first = r.output.find("event 7 8 1001");
  // Starting one past the first hit makes the search find a second event, if there is one.
  EXPECT_EQ(r.output.find("event 7 8 1001", first + 1), std::string::npos) << r.output;
  EXPECT_TRUE(hasLine(r.output, "event 7 5 0")) << r.output;
}

// Closing one of three dialogs leaves the other two disabled: their controls are greyed, save
// the texts and plain bitmap lists, which are never greyed.
TEST(DialogWindows, ClosingOneOfThreeLeavesTheOthersDisabled) {
  TempDir d;
  std::filesystem::create_directory(d.path() / "dumps");
  // The first dump is taken while all three dialogs are open. The "dumps" setting names the
  // directory where the windows still open leave their state, so Second, closed by then, has no
  // file there.
  RunResult r = dlgprobe(d, {"dump \"Probe form\" before.txt", "close Second"}, {"dumps " + d.file("dumps")});
  EXPECT_TRUE(hasLine(r.output, "event 8 -99 -99")) << r.output;
  std::string before = fileBytes(d.path() / "before.txt");
  std::string after = fileBytes(d.path() / "dumps" / "Probe_form.txt");
  ASSERT_FALSE(after.empty()) << r.output;
  EXPECT_FALSE(std::filesystem::exists(d.path() / "dumps" / "Second.txt"));
  EXPECT_TRUE(std::filesystem::exists(d.path() / "dumps" / "Third.txt"));
  // Ids 601 and 602 are the extra members of radio group 4; 7 and 13, the text and the bitmap
  // list, are checked separately below.
  for (int id : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 601, 602}) {
    EXPECT_FALSE(has(controlLine(before, id), " disabled")) << id << "\n" << before;
    EXPECT_TRUE(has(controlLine(after, id), " disabled")) << id << "\n" << after;
  }
  for (int id : {7, 13}) EXPECT_FALSE(has(controlLine(after, id), " disabled")) << id << "\n" << after;
}

TEST(DialogWindows, AlwaysOnTopTogglesTheWindowAndBack) {
  TempDir d;
  RunResult r = dlgprobe(d, {"sysmenu Third \"Always On Top\"", "dump Third on.txt", "sysmenu Third \"Always On Top\"",
                             "dump Third off.txt"});
  std::string on = fileBytes(d.path() / "on.txt"), off = fileBytes(d.path() / "off.txt");
  // Just the first line, the one for the window itself, is searched, so text in a control's line
  // cannot decide the result.
  EXPECT_TRUE(has(on.substr(0, on.find('\n')), " topmost")) << on;
  EXPECT_FALSE(has(off.substr(0, off.find('\n')), " topmost")) << off;
}

TEST(DialogWindows, ADumpToAFileThatCannotBeWrittenEndsTheInput) {
  TempDir d;
  // The directory missing/dir is never created, so the dump file cannot be opened. Status 2 also
  // ends an ordinary run, which is why the message is checked as well.
  RunResult r = dlgprobe(d, {"dump Third " + d.file("missing/dir/x.txt")});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "Window input line 1 cannot write the dump ")) << r.output;
}
