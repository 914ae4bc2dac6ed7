// Substitutes of modules absent from these programs: map display, interactive feature capture,
// program variables of other commands, defined and data layers and the item lists of absent
// table tools. Each keeps its caller working with a fixed answer; none reads its inputs.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Feature-capture dummies: each only reports "inside dummy routine NAME in fastlane/fstl_dum"
// (first group) or "... in fstl_dum" (second group) as an informational message.
void FreeCmdList();
void FreeCoverList();
void FreeCoverMemory();
void ErrorMessage();
void cap_clist_init_();
void cap_clist_undo_();
void cap_cov_start_();
void cap_cov_end_();
void setcf_();
void cap_feat_start_();
void cap_feat_end_();
void CaptureAddCommand();
void CaptureSimpleCommand();
void CaptureTwoPointCommand();
void CaptureMultiPointCommand();
void setupstart_();
void setupstop_();
void write_graphic_();
void read_graphic_();
void giedit_();
void gidel_();
void gisave_();
void gimape_();
void FeatureTreeInsert();
void FeatureTreeDelete();
void FreeFeatureTree();
void SetAllSelections();
void CreateSingleFeatureTree();
void SelectFeature();
void WindowQuery();
void getmape_(int32_t& a);
void getqtflag_();
void getgvscl_();
void setgcflag_();
void setqtflag_();
void setgvscl_();

// Map-display substitutes: nothing, unless an answer is named.
void DUMMPA();
void DUMMPB(int32_t& a);
void DUMMPC(int32_t& a);
void DUMMPD(int32_t& a, int32_t& b);
void DUMMPE(int32_t& a, int32_t& b, int32_t& c);
// A pan: external window id, world offset dx and dy, mode (1 a drag finished, -9999 pan mode ended).
void DUMMPF(int32_t& window, double& dx, double& dy, int32_t& mode);
void DUMMPG(int32_t& a, int32_t& b, int32_t& c);
void DUMMPH(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& e, int32_t& f);
void DUMMPI(int32_t& a, int32_t& b, int32_t& c, int32_t& d);
void DUMMPJ(int32_t& a, int32_t& b, int32_t& c, CText name, int32_t& length, int32_t& f, int32_t& g);
void DUMMPK(int32_t& a, int32_t& b);
void DUMMPN(int32_t& a, int32_t& b);
void DUMMPM(int32_t& a, int32_t& b, int32_t& c);
void DUMMPO(int32_t& a, int32_t& b, int32_t& c);
void DUMMPQ(int32_t& a, int32_t& b, int32_t& c);
void DUMMPP(int32_t& a, int32_t& b, int32_t& c, int32_t& d);
void DUMMPR(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& e, int32_t& f, int32_t& g);
void DUMMPS(int32_t& a);
// Every symbol number is accepted: accepted = 1.
void DUMMPT(int32_t& a, int32_t& b, int32_t& accepted);
// b = 0.
void DUMMPU(int32_t& a, int32_t& b);
void DUMMPV(int32_t& a, int32_t& b);
// For n > 0 the four values of boundary entry n (zeros); for n <= 0 nothing is set.
void GTOBND(const int32_t& n, double& x1, double& y1, double& x2, double& y2);
// The display-size group of dvisys and its status word.
void DVISIZ(std::span<int32_t, 3> size, int32_t& status);
// The display-position group of dvisys.
void DVIPOS(std::span<int32_t, 7> position);
void REDRAW(int32_t& a);
// No map or window of any name: id 0.
void MAPFND(CText name, const int32_t& length, int32_t& id);
// Every display question answers 0 (the digitizer asks with 7 and so never applies a map
// transformation).
int32_t DUMCAN(const int32_t& question);
void DUMSP2(std::span<int32_t, 12> args);
void DUMINF(std::span<int32_t> record, CText text, const int32_t& length);
void DUMKUR(int32_t& a, int32_t& b);
void DUMLN9(const int32_t& value);
void DUMTR2(int32_t& a);
// Nothing selected: 0.
void DUMSL0(int32_t& selected);
// d and e = 0.
void DUMSL2(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& e);

// Interpreter-side substitutes: every list ends at once (status 1), no items, program
// variables exist and are empty.
void DUMLS1(int32_t& first, CText a, CText b, Text item, int32_t& status);
void DUMLS2(CText text, int32_t& first, Text item, int32_t& status);
void DUMLS4(CText text, int32_t& first, Text item, int32_t& status);
void DUMLS3(int32_t& a);
void DUMIT1(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& e, int32_t& count, int32_t& items);
void DUMIT2(int32_t& a, int32_t& b, int32_t& c, int32_t& count, int32_t& items);
void DUMPV1(CText name, int32_t& status);
void DUMPV2(CText name, Text value);
void DUMPV3(CText name, CText value);
void DUMPV4();
void DUMPV5(CText pattern);
// The caller's exists flag stays as it was.
void DUMEXV(CText name, const int32_t& length, int32_t& exists);

// Other substitutes.
void DUMANE(CText name, const int32_t& length);
// Feature-library call-backs 63 and 64.
void DUMF63(int32_t& a, int32_t& b, int32_t& c);
void DUMF64(int32_t& a, int32_t& b, int32_t& c, int32_t& d);
void POLNOP(CText text);

// Forms for callers with plain values and NUL-terminated texts. The results that the absent
// modules leave unset (dumkurC, dumsclC, dumscmC) are 0 here.
void redrawC(int32_t a);
int32_t dumcanC(int32_t question);
void dumsp2C(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
             int32_t i, int32_t j, int32_t k, int32_t l);
// The database disconnect's hooks: the name of a display object bound to a statement area
// (left as it is: none is bound here) and its release (no effect).
void DUMDBN(Text name, int32_t& area);
void DUMDBA(CText name, CText second);
void duminfC(int32_t* record, int32_t words, const char* text);
int32_t dumkurC(int32_t a, int32_t b);
int32_t dumsclC(int32_t a, int32_t b, int32_t c, const char* name, int32_t f, int32_t g);
int32_t dumscmC(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
