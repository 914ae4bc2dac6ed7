// The interpreter's static blocks and the start-up initialisers that fill the general ones.
// The initialisers set only what their tables need; the received environment and ZMLINI
// complete the rest.
#include "platform/gvbase/resets.h"
#include "zml/zml/records.h"
#include "zml/zml/specials.h"
#include "zml/zml/startup.h"

// Holds shared records of the interpreter as function-local statics, built on first use, and
// brings them to their starting state. Each reset is registered by name with the base library,
// while zmlResetRecords clears the same records in one call. The initialisers ZMLBD, KFILBD,
// PGTBD, SRCBD and UFLBD then set starting values block by block. sourceKindName depends on the
// tables that SRCBD fills.
LastCondition& zmllast() {
  static LastCondition l;
  return l;
}
FunctionTable& funtab() {
  static FunctionTable f;
  return f;
}
SourceKindNames& srckind() {
  static SourceKindNames k;
  return k;
}
SourceStore& srcstore() {
  static SourceStore s;
  return s;
}
UserFileTable& ufltab() {
  static UserFileTable u;
  return u;
}
TtyPush& pgttab() {
  static TtyPush p;
  return p;
}

namespace {
void zmlcmnReset() {
  zmlcmn().reset();
  // Comes after the reset, so that the change is announced once the new contents are in place;
  // zmlResetRecords keeps the same order.
  zmlSpecialsChanged();
}
void zmltrcReset() { zmltrc().reset(); }
void srcrecReset() { srcrec().reset(); }
void zmllastReset() { zmllast().reset(); }
void dirtabReset() { dirtab().reset(); }
void funtabReset() { funtab().reset(); }
void srckndReset() { srckind().reset(); }
void srcstoreReset() { srcstore().reset(); }
void ufltabReset() { ufltab().reset(); }
void kfltabReset() { kfltab().reset(); }
void pgttabReset() { pgttab().reset(); }
}  // namespace
GAV_REGISTER_RESET("zmlcmn", zmlcmnReset);
GAV_REGISTER_RESET("zml trace switches", zmltrcReset);
GAV_REGISTER_RESET("srcrec", srcrecReset);
GAV_REGISTER_RESET("zml last condition", zmllastReset);
GAV_REGISTER_RESET("dirtab", dirtabReset);
GAV_REGISTER_RESET("funtab", funtabReset);
GAV_REGISTER_RESET("srcknd", srckndReset);
GAV_REGISTER_RESET("source store", srcstoreReset);
GAV_REGISTER_RESET("ufltab", ufltabReset);
GAV_REGISTER_RESET("kfltab", kfltabReset);
GAV_REGISTER_RESET("tty push", pgttabReset);

// A record added here needs its own registered reset above as well, or the two ways of resetting
// will differ.
void zmlResetRecords() {
  zmlcmn().reset();
  zmlSpecialsChanged();
  zmltrc().reset();
  srcrec().reset();
  zmllast().reset();
  dirtab().reset();
  funtab().reset();
  srckind().reset();
  srcstore().reset();
  ufltab().reset();
  kfltab().reset();
  pgttab().reset();
}

void ZMLBD() {
  auto& p = zmlcmn().prompt;
  p.prompt.set("");
  p.savedPrompt.set("");
  p.promptLength = 0;
  p.savedLength = 0;
  p.graphicsProgram = 0;
  p.program.set("");
  p.ttyPushDepth = 0;
  p.ttyPushEnabled = 0;
  p.initialised = 0;
  p.threadMenu = 0;
  p.eofText.set("QUIT");
  // The length of "QUIT"; the text and this number must change together.
  p.eofLength = 4;
  zmlcmn().text.station.set("");
}

void KFILBD() { kfltab().reset(); }

void PGTBD() {
  pgttab().pushed = 0;
  pgttab().depth = 1;
}

void SRCBD() {
  auto& s = srcstore();
  s.menuSource.set("");
  s.digitizerCorners = {-1.0f, -1.0f, -1.0f, -1.0f};
  s.noTerminal = 0;
  static constexpr const char* kNames[] = {"Terminal",      "ZML File",     "Watch File",
                                           "Digitizer Menu", "Tablet Menu",  "Pulldown Menu",
                                           "Sidebar Menu",  "Matrix Menu",  "Key Menu",
                                           "Form Menu",     "Command Cache"};
  static constexpr int32_t kKinds[] = {1, 2, 3, 11, 12, 21, 22, 23, 24, 27, 30};
  // Kinds are sparse, so map turns a kind into an index into names. Index 0 is left for kinds
  // without a name, hence i + 1. Kind 21, for example, is kKinds[5], so map[21] is 6 and names[6]
  // is "Pulldown Menu".
  auto& k = srckind();
  k.reset();
  for (int i = 0; i < 11; ++i) {
    k.names[static_cast<std::size_t>(i + 1)].set(kNames[i]);
    k.map[static_cast<std::size_t>(kKinds[i])] = i + 1;
  }
}

void UFLBD() { ufltab().reset(); }

std::string_view sourceKindName(int32_t kind) {
  // The bounds keep the map lookup in range. A kind inside them but not listed in SRCBD, such as
  // 5, maps to entry 0.
  if (kind < 0 || kind > 30) return "";
  return srckind().names[static_cast<std::size_t>(srckind().map[static_cast<std::size_t>(kind)])].view();
}
