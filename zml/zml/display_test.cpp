// The terminal, display, menu and thread directives against a double of the screen-menu layer
// whose terminal selection is the layer's own ("9999" gives display class 2) and which records
// what it is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/screenmodes.h"
#include "tests/support/gavtest.h"
#include "zml/smgsys/menulayer.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/testutil.h"
#include "zml/zml/threads.h"

namespace {
using Lines = std::vector<std::string>;

struct Double {
  std::vector<MenuRequest> menus;
  std::vector<int32_t> pages;
  std::vector<std::string> timed;
  int32_t refusedDevice = 0;
};
// One record serves the whole program, because the lambdas in install() capture nothing and reach
// it through this function. It outlives a test, so install() has to empty it.
Double& dbl() {
  static Double d;
  return d;
}
// Empties the record, then replaces entries of the shared layer table. dev gets the layer's own
// smgDevice, so terminal names are still resolved by real code, while the other four entries
// record or answer without a screen.
void install() {
  dbl() = Double();
  auto& t = menuLayer();
  t.dev = &smgDevice;
  t.gin = [](int32_t& device, int32_t& status) { status = device == dbl().refusedDevice ? -1 : 0; };
  t.dal = [](int32_t lines) { dbl().pages.push_back(lines); };
  // Only the first length characters of the text count, and the seconds are joined on with a
  // slash: the prompt Look with 2 seconds is kept as "Look/2".
  t.tim = [](CText text, int32_t length, int32_t seconds, int32_t) {
    dbl().timed.push_back(std::string(text.data(), static_cast<std::size_t>(length)) + "/" + std::to_string(seconds));
  };
  t.srcmen = [](const MenuRequest& r, int32_t& status) {
    dbl().menus.push_back(r);
    status = 0;
  };
}
// Prepares the interpreter and the double, then queues the lines with a closing "end". Nothing
// runs yet: the directives are carried out when deliverAll() reads the queue, so a test can still
// change settings in between.
void start(Lines typed) {
  zmlTestStart();
  ZMLINI();
  install();
  typed.push_back("end");
  gvLineQueue(std::move(typed));
}
// Runs what is queued and returns the lines that come through as input. Directives that are
// carried out leave nothing here, and the closing "end" is not part of the result.
Lines deliverAll() {
  return zmlLinesUntilEnd(100);
}
}  // namespace

TEST(TerminalDirectives, TerminalAndFullScreen) {
  // The first line comes before &terminal on purpose, to get the message about the missing
  // terminal type. The order of the rest matters too: &nopaging is last, so mode 3 is the one left
  // at the end.
  start({"&popup x", "&terminal 9999", "&fullscreen &popup 0 0", "&fullscreen &popup 1 2 3",
         "&fullscreen &on extra", "&fullscreen &nopaging"});
  MessageCapture cap;
  deliverAll();
  EXPECT_TRUE(cap.has("Terminal type has not been set with the &TERMINAL directive"));
  EXPECT_EQ(zmlcmn().ints.terminalTypeSet, 1);
  EXPECT_EQ(smgcmn().dclass, 2);
  EXPECT_TRUE(cap.has("&FULLSCREEN <&ON | &OFF | &NOPAGING |")) << cap.text();
  EXPECT_EQ(zmlcmn().ints.fullscreen, 3);
  EXPECT_EQ(gvFullScreenMode(), 3);
  auto popup = gvPopupPlacement();
  EXPECT_EQ(popup[1], 78) << cap.text();

  // The device fallback, and a failed &TERMINAL clearing the switch.
  start({"&terminal 9999 &mouse", "&terminal 1234", "&dalines 12"});
  // Has to follow start(), which resets the record, and precede deliverAll(), which runs the
  // directives. &MOUSE arrives at gin as device 3 and is refused, and the fallback &CURSOR has
  // another number and passes.
  dbl().refusedDevice = 3;
  cap.clear();
  deliverAll();
  EXPECT_TRUE(cap.has("Terminal does not support device &MOUSE"));
  EXPECT_TRUE(cap.has("Using device &CURSOR instead"));
  EXPECT_TRUE(cap.has("Unknown terminal type 1234"));
  EXPECT_EQ(zmlcmn().ints.terminalTypeSet, 0);
  // The failed &terminal 1234 cleared the switch that the line before it had set, so &dalines 12
  // is refused and never reaches dal.
  EXPECT_TRUE(dbl().pages.empty());
  EXPECT_TRUE(cap.has("Terminal type has not been set with the &TERMINAL directive"));

  start({"&terminal 9999", "&dalines 12345678901", "&dalines -3", "&dalines 7 8", "&terminal 9999 &mouse &cursor"});
  cap.clear();
  deliverAll();
  // The 11 digits of 12345678901 are cut to the first ten, and 1234567890 still fits an int32_t.
  // The lines with -3 and 7 8 add no entry.
  EXPECT_EQ(dbl().pages, (std::vector<int32_t>{1234567890}));
  EXPECT_TRUE(cap.has("&DALINES <number_of_lines | 0>"));
  EXPECT_TRUE(cap.has("&TERMINAL <device> {&CURSOR | &TABLET | &MOUSE | &KEYPAD}"));
}

// &FULLSCREEN &POPUP whose placement the base library refuses: the usage, and the pop-up mode
// stored all the same (a screen of one row makes the default placement's first value -1).
TEST(TerminalDirectives, APopupModeIsStoredWhenItsPlacementIsRefused) {
  start({"&terminal 9999"});
  deliverAll();
  ASSERT_EQ(zmlcmn().ints.fullscreen, 1);
  // The row count is changed between two deliveries, once the terminal is selected. The next line
  // is therefore queued directly with its own "end", since start() would set everything up anew.
  sm2cmn().word(kSm2Rows) = 1;
  gvLineQueue({"&fullscreen &popup", "end"});
  MessageCapture cap;
  deliverAll();
  EXPECT_TRUE(cap.has("&FULLSCREEN <&ON | &OFF | &NOPAGING |")) << cap.text();
  // The mode goes from 1 to 2 although the usage was printed, so a refused placement does not undo
  // the mode.
  EXPECT_EQ(zmlcmn().ints.fullscreen, 2);
}

TEST(TerminalDirectives, Pause) {
  start({"&messages &off", "&pause &seconds x", "&pause &seconds -1", "&pause &sx", "&pause &seconds",
         "&pause &seconds 0", "&pause", "ANSWERED", "&pause ''wait here'' &seconds 1", "&terminal 9999",
         "&pause 'Look' &seconds 2"});
  MessageCapture cap;
  // Read while the queue is still untouched, so it holds the setting from before &messages &off.
  // The later comparison would prove nothing if this were read after deliverAll().
  int32_t before = VALMES();
  Lines got = deliverAll();
  EXPECT_TRUE(cap.has("Token after &seconds is not an integer")) << cap.text();
  EXPECT_TRUE(cap.has("&seconds value must be non-negative"));
  EXPECT_TRUE(cap.has("Expected to find keyword &seconds"));
  EXPECT_TRUE(cap.has("Expected an integer after &seconds"));
  EXPECT_TRUE(cap.has("&PAUSE {prompt_string} {&SECONDS <integer>}"));
  // The &PAUSE alone took the typed line ANSWERED.
  EXPECT_TRUE(got.empty()) << got.front();
  EXPECT_NE(VALMES(), before);  // &MESSAGES &OFF still in force after the failed &PAUSE lines
  // Only the &pause that follows &terminal 9999 gets as far as the layer's timed prompt, and its
  // quotes are gone by then.
  EXPECT_EQ(dbl().timed, (Lines{"Look/2"}));
}

TEST(MenuDirective, FilesKindsAndOptions) {
  TempDir d;
  // The header 1 makes this a pulldown menu, which the &matrix and &sidebar lines below
  // contradict. The header x of the other file is not a valid one.
  writeLines(d.file("pd.menu"), {"1", "ROADS arcs"});
  writeLines(d.file("bad.menu"), {"x"});
  std::string pd = d.file("pd.menu");
  start({"&menu " + pd, "&terminal 9999", "&menu nosuch.menu", "&menu " + pd + " &matrix",
         "&menu " + pd + " &sidebar", "&menu " + pd + " &size &canvas 0 10", "&menu " + pd + " &size 10 0",
         "&menu " + pd + " &stripe a &stripe b", "&menu " + pd + " &position &ur &thread nosuch",
         "&m " + d.file("bad.menu"), "&menu " + pd + " &top &pinaction 'go now' &stripe 'My menu'"});
  MessageCapture cap;
  deliverAll();
  EXPECT_TRUE(cap.has("Terminal type has not been set with the &TERMINAL directive"));
  EXPECT_TRUE(cap.has("Menu file nosuch.menu does not exist"));
  EXPECT_TRUE(cap.has("Internal menu type is inconsistent with &MATRIX keyword")) << cap.text();
  EXPECT_TRUE(cap.has("contains a pulldown menu."));
  EXPECT_TRUE(cap.has("Invalid width"));
  EXPECT_TRUE(cap.has("Invalid height"));
  EXPECT_TRUE(cap.has("<menu_file> {&PULLDOWN | &SIDEBAR | &MATRIX | &FORM}"));
  EXPECT_TRUE(cap.has("Thread nosuch does not exist, using &SCREEN"));
  EXPECT_TRUE(cap.has("Invalid menu header in file"));
  EXPECT_TRUE(cap.has("does not contain a valid menu"));
  // Three lines get through: &sidebar, which is shown in spite of the message about a pulldown
  // menu, &position &ur, whose unknown thread falls back to &SCREEN, and the last one. &matrix on
  // the same file is refused. The check is an ASSERT because the lines below index the vector.
  ASSERT_EQ(dbl().menus.size(), 3u) << cap.text();
  EXPECT_EQ(dbl().menus[0].option, 22);
  // Without &stripe the title is the name of the menu kind, here the kind asked for and not the
  // one in the file.
  EXPECT_EQ(dbl().menus[0].title.str(), "Sidebar");
  EXPECT_EQ(dbl().menus[1].option, 21);
  EXPECT_EQ(dbl().menus[1].title.str(), "Pulldown");
  // &UR with a reference and nothing after it: the placement by reference (6).
  EXPECT_EQ(dbl().menus[1].position[0], 6);
  EXPECT_EQ(dbl().menus[1].position[4], 13);
  EXPECT_EQ(dbl().menus[1].position[3], 0);
  EXPECT_EQ(dbl().menus[2].title.str(), "My menu");
  EXPECT_EQ(dbl().menus[2].pinAction.str(), "go now");
  EXPECT_EQ(fmDialogOptionValue(), 1);
}

TEST(ThreadDirectives, CreateDeleteFocus) {
  TempDir d;
  std::string f = d.file("t.zml");
  writeLines(f, {"FROM THREAD"});
  // The two sides of the length limit for a thread name: 32 characters are accepted and 33 are
  // refused.
  std::string n32(32, 'n'), n33(33, 'n');
  start({"&thread &create &run " + f});
  MessageCapture cap;
  EXPECT_EQ(deliverAll(), (Lines{"FROM THREAD"})) << cap.text();
  EXPECT_GE(thrtab().numthr, 1);

  Lines lines = {"&thread &create " + n32 + " &tty", "&thread &create " + n33 + " &tty", "&thread",
                 "&thread &delete nosuch", "&thread &focus &on &self", "&thread &create Upper &tty"};
  // The thread with the 32-character name and Upper already exist, so these twenty creations must
  // run into the limit of 20 before the loop's lines are used up.
  for (int k = 0; k < 20; ++k) lines.push_back("&thread &create x" + std::to_string(k) + " &tty");
  start(lines);
  cap.clear();
  deliverAll();
  EXPECT_TRUE(cap.has("Invalid thread name"));
  EXPECT_TRUE(cap.has("&THREAD &CREATE {thread} {&MODAL} <&RUN <args> | &MENU <args> | &TTY {args}>"));
  EXPECT_TRUE(cap.has("Unable to delete thread nosuch"));
  EXPECT_TRUE(cap.has("Limit of 20 threads reached")) << cap.text();
  EXPECT_NE(thrnam(Field::of(n32)), 0);
  // Created as Upper and found as upper, so the case in which a name was typed does not matter for
  // this lookup.
  EXPECT_NE(thrnam(Field::of("upper")), 0);

  TempDir m;
  writeLines(m.file("pd.menu"), {"1"});
  start({"&terminal 9999", "&thread &create t2 &m " + m.file("pd.menu"), "&enable &on nosuch x"});
  cap.clear();
  deliverAll();
  ASSERT_EQ(dbl().menus.size(), 1u) << cap.text();
  // The menu line has no &stripe, and the thread's name becomes the title in place of the kind
  // name.
  EXPECT_EQ(dbl().menus[0].title.str(), "t2");
  EXPECT_TRUE(cap.has("Thread nosuch does not exist"));
}

#include "zml/zml/menufn.h"

namespace {
// Counts the set-ups and endings of menus, so that a test can tell a menu that was kept from one
// that was built again. nextId gives each set-up its own number.
struct MenuCalls {
  int32_t inits = 0, ends = 0, nextId = 1000001;
};
MenuCalls& mcalls() {
  static MenuCalls m;
  return m;
}
// [MENU] with its arguments; the status, and the result in out.
int32_t menuFunction(const std::vector<std::string>& args, std::string& out) {
  const int32_t width = 128;
  // The arguments lie in one blank-padded block of 128-character slots, so the second starts at
  // offset 128. Each has to fit its slot, and its true length travels separately in lengths.
  std::string block(args.size() * width, ' ');
  std::vector<int32_t> lengths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    block.replace(i * width, args[i].size(), args[i]);
    lengths.push_back(static_cast<int32_t>(args[i].size()));
  }
  Chars<1025> result;
  int32_t length = 1025, status = 0, count = static_cast<int32_t>(args.size());
  FUNMNU(block.data(), width, lengths.data(), count, result, length, status);
  // length starts as the buffer size of 1025 and is read back as the length of the result. A
  // negative value gives an empty string instead of a huge size.
  out.assign(result.data(), static_cast<std::size_t>(std::max(length, 0)));
  return status;
}
}  // namespace

TEST(MenuFunction, StatusesAndTheKeptMenu) {
  TempDir d;
  writeLines(d.file("pd.menu"), {"1"});
  std::string pd = d.file("pd.menu"), out;
  start({});
  MessageCapture cap;
  // No &terminal has been carried out yet, and the function answers with status 99 before any menu
  // is set up.
  EXPECT_EQ(menuFunction({pd}, out), 99);
  start({"&terminal 9999"});
  deliverAll();
  mcalls() = MenuCalls();
  auto& t = menuLayer();
  t.mni = [](int32_t& id, CText, CText owner, int32_t&, int32_t, int32_t& status) {
    EXPECT_EQ(Field::view(owner), "FUNCTION");
    ++mcalls().inits;
    id = mcalls().nextId++;
    status = 0;
  };
  t.mne = [](int32_t, int32_t) { ++mcalls().ends; };
  t.mng = [](int32_t, const int32_t*, int32_t& picked, Text line, int32_t& length, int32_t& status) {
    picked = 1;
    Field::set(line, "ROADS arcs");
    length = 10;
    status = 0;
  };
  // A positive status is the position of the argument at fault. With no menu kept, -CLEAR fails as
  // argument 1. A repeated -PULLDOWN, or -NOCLEAR after -FORCE, is reported as 3, and five
  // arguments give -2.
  EXPECT_EQ(menuFunction({"-CLEAR"}, out), 1);
  EXPECT_EQ(menuFunction({pd, "-PULLDOWN", "-PULLDOWN"}, out), 3);
  EXPECT_EQ(menuFunction({pd, "-FORCE", "-NOCLEAR"}, out), 3);
  EXPECT_EQ(menuFunction({pd, "-NOWAY"}, out), 2);
  EXPECT_EQ(menuFunction({pd, "-PULLDOWN", "-FORCE", "-CLEAR"}, out), 4);
  EXPECT_EQ(menuFunction({d.file("nosuch.menu")}, out), 1);
  EXPECT_EQ(menuFunction({pd, "a", "b", "c", "d"}, out), -2);
  EXPECT_EQ(menuFunction({pd, "-NOCLEAR"}, out), 0);
  EXPECT_EQ(out, "ROADS arcs");
  EXPECT_EQ(zmlcmn().ints.menuPending, 1);
  // The kept menu is shown again without being set up again.
  EXPECT_EQ(menuFunction({pd, "-NOCLEAR"}, out), 0);
  EXPECT_EQ(mcalls().inits, 1);
  // The same call that gave 1 above now succeeds, because -NOCLEAR left a menu to clear.
  EXPECT_EQ(menuFunction({"-CLEAR"}, out), 0);
  EXPECT_EQ(out, "0");
  EXPECT_EQ(zmlcmn().ints.menuPending, 0);
  EXPECT_EQ(menuFunction({pd, "-SIDEBAR"}, out), 0);
  // Clearing dropped the kept menu, so this call has to set one up and the count goes from 1 to 2.
  EXPECT_EQ(mcalls().inits, 2);
  // From a statement: the pick is spliced into the line.
  gvLineQueue({"[menu " + pd + " -sidebar] more", "end"});
  EXPECT_EQ(deliverAll(), (Lines{"ROADS arcs more"})) << cap.text();
}

namespace {
// What the screen-menu layer is handed around a menu source whose window is gone: the title
// each menu is set up under, and the waits.
struct Rebuild {
  // The title and place handed over last. mna overwrites them, and mni copies them into the two
  // lists, so each set-up is recorded with the attributes in force at that moment.
  std::string title;
  std::vector<std::string> initTitles;
  std::vector<std::array<int32_t, 7>> initPlaces;
  std::array<int32_t, 7> place{};
  int32_t waits = 0;
};
Rebuild& rebuild() {
  static Rebuild r;
  return r;
}
}  // namespace

// A menu source whose window has gone (the layer's wait has no window to pick in) sets its menu
// up again at its own place and under its own title, not under those that a question form shown
// since left as the next window's attributes.
TEST(MenuDirective, AMenuSetUpAgainKeepsItsOwnTitleAndPlace) {
  TempDir d;
  writeLines(d.file("pd.menu"), {"1", "ROADS arcs"});
  start({"&terminal 9999", "&menu " + d.file("pd.menu") + " &stripe Mine &position 40 50"});
  rebuild() = Rebuild();
  auto& t = menuLayer();
  // install() put a recorder here that stops at the request. The layer's own function is needed so
  // that the menu is really set up and waited on through the entries replaced below.
  t.srcmen = menuLayerOwn().srcmen;
  t.mna = [](const int32_t* position, const int32_t*, CText title) {
    rebuild().title = std::string(Field::view(title));
    std::copy(position, position + 7, rebuild().place.begin());
  };
  t.mni = [](int32_t& id, CText, CText, int32_t&, int32_t, int32_t& status) {
    rebuild().initTitles.push_back(rebuild().title);
    rebuild().initPlaces.push_back(rebuild().place);
    id = 1000001;
    status = 0;
  };
  t.mne = [](int32_t, int32_t) {};
  t.mng = [](int32_t, const int32_t*, int32_t& picked, Text line, int32_t& length, int32_t& status) {
    picked = 1000001;
    length = 0;
    Field::blank(line);
    // The first wait reports a lost window with -1, which should lead to a second set-up. The
    // second wait ends the source, otherwise the reading would go on.
    if (++rebuild().waits == 1) {
      // A question asked meanwhile set the next window's attributes; the menu's window is gone.
      const int32_t place[7] = {5, 0, 0, 0, 0, 0, 0}, size[3] = {1, 0, 0};
      // Were these attributes taken over by the second set-up, its title would be Query and its
      // place would start with 5, and the comparisons at the end would fail.
      SMGMNA(place, size, Field::of("Query"));
      status = -1;
    } else {
      status = -99;  // the user closes the menu: the source ends
    }
  };
  MessageCapture cap;
  deliverAll();
  // One set-up for the &menu line and one after the lost window. ASSERT stops the test before
  // element 1 is read from a shorter list.
  ASSERT_EQ(rebuild().initTitles.size(), 2u) << cap.text();
  EXPECT_EQ(rebuild().initTitles[0], "Mine");
  EXPECT_EQ(rebuild().initTitles[1], "Mine");
  EXPECT_EQ(rebuild().initPlaces[1], rebuild().initPlaces[0]);
  EXPECT_EQ(rebuild().waits, 2);
  EXPECT_FALSE(cap.has("Unable to get input from menu")) << cap.text();
}
