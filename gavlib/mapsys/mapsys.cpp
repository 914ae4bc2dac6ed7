// The substitutes answer as the absent modules do when nothing of theirs is in use: no map, no
// selection, empty lists. The capture dummies say their name, so a run that reaches one shows it.
#include "gavlib/mapsys/mapsys.h"

#include <string>

#include "gavlib/dvisys/dvisys.h"
#include "platform/gvbase/messages.h"

namespace {

void fastlane(const char* name) {
  // The joined string is a temporary that lives until informC returns, so the pointer is good for
  // the call but must not be kept beyond it.
  informC(("inside dummy routine " + std::string(name) + " in fastlane/fstl_dum").c_str());
}
void fstl(const char* name) {
  // The shorter suffix, without "fastlane/", is what tells this group's messages from the other's.
  informC(("inside dummy routine " + std::string(name) + " in fstl_dum").c_str());
}

// Nothing fills the boundary table of the absent map display, so every entry reads as zeros.
constexpr std::array<double, 4> kBoundary{0, 0, 0, 0};

}  // namespace

void FreeCmdList() { fastlane("FreeCmdList"); }
void FreeCoverList() { fastlane("FreeCoverList"); }
void FreeCoverMemory() { fastlane("FreeCoverMemory"); }
void ErrorMessage() { fastlane("ErrorMessage"); }
void cap_clist_init_() { fastlane("cap_clist_init_"); }
void cap_clist_undo_() { fastlane("cap_clist_undo_"); }
void cap_cov_start_() { fastlane("cap_cov_start_"); }
void cap_cov_end_() { fastlane("cap_cov_end_"); }
void setcf_() { fastlane("setcf_"); }
void cap_feat_start_() { fastlane("cap_feat_start_"); }
void cap_feat_end_() { fastlane("cap_feat_end_"); }
void CaptureAddCommand() { fastlane("CaptureAddCommand"); }
void CaptureSimpleCommand() { fastlane("CaptureSimpleCommand"); }
void CaptureTwoPointCommand() { fastlane("CaptureTwoPointCommand"); }
void CaptureMultiPointCommand() { fastlane("CaptureMultiPointCommand"); }
void setupstart_() { fastlane("setupstart_"); }
void setupstop_() { fastlane("setupstop_"); }
void write_graphic_() { fastlane("write_graphic_"); }
void read_graphic_() { fastlane("read_graphic_"); }
void giedit_() { fastlane("giedit_"); }
void gidel_() { fastlane("gidel_"); }
void gisave_() { fastlane("gisave_"); }
void gimape_() { fastlane("gimape_"); }
void FeatureTreeInsert() { fastlane("FeatureTreeInsert"); }
void FeatureTreeDelete() { fastlane("FeatureTreeDelete"); }
void FreeFeatureTree() { fastlane("FreeFeatureTree"); }
void SetAllSelections() { fstl("SetAllSelections"); }
void CreateSingleFeatureTree() { fstl("CreateSingleFeatureTree"); }
void SelectFeature() { fstl("SelectFeature"); }
void WindowQuery() { fstl("WindowQuery"); }
// The argument is not written, so the caller goes on with the value it passed in.
void getmape_(int32_t&) { fstl("getmape_"); }
void getqtflag_() { fstl("getqtflag_"); }
void getgvscl_() { fstl("getgvscl_"); }
void setgcflag_() { fstl("setgcflag_"); }
void setqtflag_() { fstl("setqtflag_"); }
void setgvscl_() { fstl("setgvscl_"); }

// The empty bodies in this group leave reference arguments as they were; a caller that reads one
// afterwards sees its own earlier value and must have set it before the call.
void DUMMPA() {}
void DUMMPB(int32_t&) {}
void DUMMPC(int32_t&) {}
void DUMMPD(int32_t&, int32_t&) {}
void DUMMPE(int32_t&, int32_t&, int32_t&) {}
void DUMMPF(int32_t&, double&, double&, int32_t&) {}
void DUMMPG(int32_t&, int32_t&, int32_t&) {}
void DUMMPH(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) {}
void DUMMPI(int32_t&, int32_t&, int32_t&, int32_t&) {}
void DUMMPJ(int32_t&, int32_t&, int32_t&, CText, int32_t&, int32_t&, int32_t&) {}
void DUMMPK(int32_t&, int32_t&) {}
void DUMMPN(int32_t&, int32_t&) {}
void DUMMPM(int32_t&, int32_t&, int32_t&) {}
void DUMMPO(int32_t&, int32_t&, int32_t&) {}
void DUMMPQ(int32_t&, int32_t&, int32_t&) {}
void DUMMPP(int32_t&, int32_t&, int32_t&, int32_t&) {}
void DUMMPR(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) {}
void DUMMPS(int32_t&) {}
// The answer is written whatever accepted held before, so the caller need not preset it.
void DUMMPT(int32_t&, int32_t&, int32_t& accepted) { accepted = 1; }
void DUMMPU(int32_t&, int32_t& b) { b = 0; }
void DUMMPV(int32_t&, int32_t&) {}
// The name is not even blanked, unlike the value in DUMPV2, so a caller must fill it beforehand if
// it reads it afterwards.
void DUMDBN(Text, int32_t&) {}
void DUMDBA(CText, CText) {}

// n is tested for its sign but never used as an index, so 1 and 5000 both give four zeros and no
// upper limit applies. For 0 or less the caller's four values survive.
void GTOBND(const int32_t& n, double& x1, double& y1, double& x2, double& y2) {
  if (n <= 0) return;
  x1 = kBoundary[0];
  y1 = kBoundary[1];
  x2 = kBoundary[2];
  y2 = kBoundary[3];
}

void DVISIZ(std::span<int32_t, 3> size, int32_t& status) {
  const DisplayState& d = dvisys();
  for (std::size_t i = 0; i < 3; ++i) size[i] = d.size[i];
  // The fourth word of the size group is the status, so size in DisplayState needs at least four
  // elements although the span takes three.
  status = d.size[3];
}

void DVIPOS(std::span<int32_t, 7> position) {
  const DisplayState& d = dvisys();
  // Seven words are copied from the shared display state at each call, so the result is a snapshot
  // that does not follow later changes.
  for (std::size_t i = 0; i < 7; ++i) position[i] = d.position[i];
}

void REDRAW(int32_t&) {}
// The id is set on every call, so a value left from an earlier lookup cannot pass for a found map.
void MAPFND(CText, const int32_t&, int32_t& id) { id = 0; }
int32_t DUMCAN(const int32_t&) { return 0; }
void DUMSP2(std::span<int32_t, 12>) {}
void DUMINF(std::span<int32_t>, CText, const int32_t&) {}
void DUMKUR(int32_t&, int32_t&) {}
void DUMLN9(const int32_t&) {}
void DUMTR2(int32_t&) {}
void DUMSL0(int32_t& selected) { selected = 0; }
// Just the last two arguments are results; the first three keep the caller's values.
void DUMSL2(int32_t&, int32_t&, int32_t&, int32_t& d, int32_t& e) { d = e = 0; }

// Status 1 comes back on the first call and item is not written, so a caller has to test the
// status before it uses item.
void DUMLS1(int32_t&, CText, CText, Text, int32_t& status) { status = 1; }
void DUMLS2(CText, int32_t&, Text, int32_t& status) { status = 1; }
void DUMLS4(CText, int32_t&, Text, int32_t& status) { status = 1; }
void DUMLS3(int32_t&) {}
void DUMIT1(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t& count, int32_t& items) {
  // Both counts are overwritten, so a caller's loop from 1 to count makes no pass.
  count = items = 0;
}
void DUMIT2(int32_t&, int32_t&, int32_t&, int32_t& count, int32_t& items) { count = items = 0; }
void DUMPV1(CText, int32_t& status) { status = 0; }
// The value is blanked whatever DUMPV3 was given for the same name, since nothing is stored
// between calls.
void DUMPV2(CText, Text value) { Field::blank(value); }
void DUMPV3(CText, CText) {}
void DUMPV4() {}
void DUMPV5(CText) {}
// Unlike DUMPV1, which sets its status, this writes nothing; the caller's preset flag decides the
// outcome.
void DUMEXV(CText, const int32_t&, int32_t&) {}

void DUMANE(CText, const int32_t&) {}
void DUMF63(int32_t&, int32_t&, int32_t&) {}
void DUMF64(int32_t&, int32_t&, int32_t&, int32_t&) {}
void POLNOP(CText) {}

// The plain value becomes a local variable here because REDRAW takes a reference, which a literal
// could not bind to; a change made through it would end with this call.
void redrawC(int32_t a) { REDRAW(a); }
int32_t dumcanC(int32_t question) { return DUMCAN(question); }
void dumsp2C(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
             int32_t i, int32_t j, int32_t k, int32_t l) {
  // The array keeps the argument order, a at index 0 to l at index 11, and exists just for the
  // duration of the call.
  std::array<int32_t, 12> args{a, b, c, d, e, f, g, h, i, j, k, l};
  DUMSP2(args);
}
void duminfC(int32_t* record, int32_t words, const char* text) {
  // A null text becomes an empty string with length 0, because building a std::string from a null
  // pointer is undefined.
  std::string t = text ? text : "";
  auto n = static_cast<int32_t>(t.size());
  // The sign is tested before the cast: words = -1 would turn into a huge span length. A null
  // record or a count of 0 or less gives an empty span.
  DUMINF(record && words > 0 ? std::span<int32_t>(record, static_cast<std::size_t>(words)) : std::span<int32_t>(),
         Field::of(t), n);
}
int32_t dumkurC(int32_t a, int32_t b) {
  DUMKUR(a, b);
  return 0;
}
int32_t dumsclC(int32_t a, int32_t b, int32_t c, const char* name, int32_t f, int32_t g) {
  std::string n = name ? name : "";
  // DUMMPJ takes the length by reference, so it needs a variable of its own; "ABC" gives 3 and a
  // null name gives 0.
  auto len = static_cast<int32_t>(n.size());
  DUMMPJ(a, b, c, Field::of(n), len, f, g);
  return 0;
}
int32_t dumscmC(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
  DUMMPR(a, b, c, d, e, f, g);
  // The 0 is fixed and does not come from DUMMPR, which returns nothing.
  return 0;
}
