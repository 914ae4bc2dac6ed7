// The display switches as the environment sets them, and the crosshair colour from the colour
// file (white when the name is not there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "graphics/win32/driver/colortable.h"
#include "graphics/win32/driver/settings.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/session.h"
#include "tests/support/gavtest.h"

namespace {

// Sets an environment variable to one value after another and checks what the matching reader
// returns. Each test hands a list of Case entries to table, which sets or unsets the variable,
// calls the reader and compares. The readers must look at the environment on every call, since the
// value changes between calls. The tests also change state that outlives table: the embedded flag
// and its canvas colour, the program name passed to MESIAM, and the colour file.
struct Case {
  const char* value;  // null: unset
  int want;
};

// A null value takes the unset path, which checks the default; the empty string is a separate
// case. The variable is left unset afterwards, so no value leaks into the next test.
void table(const char* name, const std::function<int()>& reader, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    if (c.value) setenv(name, c.value, 1);
    else unsetenv(name);
    EXPECT_EQ(reader(), c.want) << name << "=" << (c.value ? c.value : "(unset)");
  }
  unsetenv(name);
}

TEST(DisplaySwitches, ReadersFollowTheirRules) {
  // The first five letters decide, in any case: "Whitesmoke" still counts as white, while "whit"
  // is too short and gives 1.
  table("CANVASCOLOR", grEnvCanvasColor,
        {{"WHITE", 0}, {"white", 0}, {"Whitesmoke", 0}, {"whit", 1}, {"black", 1}, {nullptr, 1}, {"", 1}});
  table("GVPEN", grEnvPen, {{"of", 1}, {"on", 1}, {"OFF", 0}, {"offline", 0}, {nullptr, 1}});
  table("GAVUSEDRAWBUFFER", grEnvUseDrawBuffer, {{"of", 1}, {"OFF", 0}, {"offline", 0}, {nullptr, 1}});
  table("USEBACKINGSTORE", grEnvBackingStore, {{"Off", 0}, {"no", 1}, {nullptr, 1}});
  table("GAVPANZOOM", grEnvPanZoom, {{"off", 0}, {"0", 1}, {nullptr, 1}});
  table("GAVWINDOWSTATS", grEnvWindowStats, {{"OFF", 0}, {"yes", 1}, {nullptr, 1}});
  // The rule runs the other way here: a value must begin with "on" to switch it on, so "yes" and
  // "1" give 0.
  table("GAVMDIAPP", grEnvMdiApp, {{"ON", 1}, {"online", 1}, {"yes", 0}, {"1", 0}, {nullptr, 0}});
  // Leading digits count and the rest is dropped. Text without a number gives 0, not the default
  // of 12000.
  table("GAVMAXBUFPOINTS", grEnvMaxBufPoints, {{"5000x", 5000}, {"many", 0}, {"  -7", -7}, {nullptr, 12000}});
  table("GAVMAXBUFARCS", grEnvMaxBufArcs, {{"20", 20}, {nullptr, 1500}});
}

TEST(DisplaySwitches, AnEmbeddedDisplayTakesTheHostsCanvasColour) {
  grEnvSetEmbedded(true);
  table("CANVASCOLOR", grEnvCanvasColor, {{"white", 1}, {nullptr, 1}});
  grEnvSetEmbeddedCanvasColor(0);
  table("CANVASCOLOR", grEnvCanvasColor, {{"black", 0}});
  // Both embedded settings go back to their starting values, or later canvas colour checks would
  // ignore the environment.
  grEnvSetEmbedded(false);
  grEnvSetEmbeddedCanvasColor(1);
}

TEST(DisplaySwitches, DynamicPanOnlyInGavedit) {
  Chars<16> who;
  Field::set(who, "igdsimport");
  MESIAM(who);
  table("GAVDYNAMICPAN", grEnvDynamicPan, {{"on", 0}, {nullptr, 0}});
  Field::set(who, "GAVEDIT");
  MESIAM(who);
  table("GAVDYNAMICPAN", grEnvDynamicPan, {{"on", 1}, {"ONE", 1}, {"off", 0}, {nullptr, 0}});
  // The program name is compared with case, so the lower-case form is refused although "GAVEDIT"
  // was accepted.
  Field::set(who, "gavedit");
  MESIAM(who);
  table("GAVDYNAMICPAN", grEnvDynamicPan, {{"on", 0}});
}

TEST(DisplaySwitches, TheCrosshairColourComesFromTheColourFile) {
  TempDir d;
  writeLines(d.path() / "colors.txt", {"0 100 100 0 red", "100 0 0 0 \"Process Cyan\""});
  setenv("GVCOLORFILE", d.file("colors.txt").c_str(), 1);
  colorTableReset();
  // A COLORREF keeps red in its low byte, so the ink mix 0 100 100 0 becomes 0x0000FF and 100 0 0
  // 0 becomes 0xFFFF00. The underscore matches the space in the file's name.
  table("CROSSHAIRCOLOR", grEnvCrosshairColor,
        {{"red", 0x0000FF}, {"Process_Cyan", 0xFFFF00}, {"mauve", 0xFFFFFF}, {nullptr, 0xFFFFFF}});
  // No reset follows this change of path, yet red must now come out as white.
  setenv("GVCOLORFILE", d.file("none.txt").c_str(), 1);
  table("CROSSHAIRCOLOR", grEnvCrosshairColor, {{"red", 0xFFFFFF}});
  unsetenv("GVCOLORFILE");
}

}  // namespace
