// The display switch readers. No reader reports anything: an unset variable gives its default
// and an unrecognised value the rule's other answer.
#include "graphics/win32/driver/settings.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "graphics/win32/driver/palette.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/text.h"

namespace {
int embeddedCanvasColor = 1;
// Whether the display runs embedded in a host program. The base library's bAm_I_Zedo answers
// whether this process owns its database servers, which every command run by gavexec does, so
// it cannot tell an embedded display here; nothing embeds the display in this system yet.
bool embedded = false;

bool beginsWith(const std::string& value, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= value.size()) return false;
    char a = value[i], b = word[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Unset: the default; set: 0 when the value begins with "off", else 1.
int offSwitch(const char* name) {
  auto v = QUOR_getenv(name);
  if (!v) return 1;
  return beginsWith(*v, "off") ? 0 : 1;
}

int onSwitch(const char* name) {
  auto v = QUOR_getenv(name);
  return v && beginsWith(*v, "on") ? 1 : 0;
}

int count(const char* name, int fallback) {
  auto v = QUOR_getenv(name);
  if (!v) return fallback;
  // As a C reader takes it: leading blanks and a sign, digits up to the first other character.
  return static_cast<int>(std::strtol(v->c_str(), nullptr, 10));
}
}  // namespace

int grEnvSetEmbeddedCanvasColor(int colour) { return embeddedCanvasColor = colour; }
void grEnvSetEmbedded(bool on) { embedded = on; }
bool grEnvIsEmbedded() { return embedded; }

int grEnvCanvasColor() {
  if (embedded) return embeddedCanvasColor;
  auto v = QUOR_getenv("CANVASCOLOR");
  if (!v) return 1;
  return beginsWith(*v, "white") ? 0 : 1;
}

int grEnvBackingStore() { return offSwitch("USEBACKINGSTORE"); }
int grEnvUseDrawBuffer() { return offSwitch("GAVUSEDRAWBUFFER"); }
int grEnvMaxBufPoints() { return count("GAVMAXBUFPOINTS", 12000); }
int grEnvMaxBufArcs() { return count("GAVMAXBUFARCS", 1500); }
int grEnvMdiApp() { return onSwitch("GAVMDIAPP"); }
int grEnvPen() { return offSwitch("GVPEN"); }
int grEnvPanZoom() { return offSwitch("GAVPANZOOM"); }
int grEnvWindowStats() { return offSwitch("GAVWINDOWSTATS"); }

int grEnvDynamicPan() {
  if (!onSwitch("GAVDYNAMICPAN")) return 0;
  char who[64];
  meswhoC(who, sizeof who);
  std::string name(who);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return !name.empty() && name == "GAVEDIT" ? 1 : 0;
}

int grEnvCrosshairColor() {
  auto v = QUOR_getenv("CROSSHAIRCOLOR");
  if (!v) return 0xFFFFFF;
  // A name the colour file lacks (or no colour file) gives white, as an unset variable does.
  ColorSpec spec = colorSpecFrom(ColorValues{-1, 0, 0, 0, 0, 0});
  colorFindByName(v->c_str(), 0, spec);
  return static_cast<int>(grColourValue(spec));
}
