// The form working copy: the one form record in memory. Fields and choice slots are numbered
// from 1 (index 0 is not used). Texts are string-pool handles, 0 for none; the 32-character
// names are blank-padded upper case.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// Field kind codes.
enum : int32_t {
  kFldInput = 1,
  kFldDisplay = 50,
  kFldLabel = 100,
  kFldButton = 101,
  kFldSetButton = 102,
  kFldSlider = 103,
  kFldChoice = 104,
  kFldCheckbox = 105,
  kFldUndefined = -100,  // a place without a definition yet (while reading)
  kFldFree = -99,
};
// Value type codes; the list sources are -1 (CHOICE) to -15 (LAYERCOLS).
enum : int32_t { kTyInteger = 1, kTyReal = 2, kTyDate = 3, kTyCharacter = 4, kTyLogical = 5, kTyXy = 6 };

constexpr int kFmFields = 100;
constexpr int kFmChoices = 100;
constexpr int kFmBarHeaders = 20;
constexpr int kFmBarItems = 400;
constexpr int32_t kFmRecordWords = 8651;

template <class T>
using PerField = std::array<T, kFmFields + 1>;
using Name32 = Chars<32>;

struct FmMenu {
  // Per field.
  PerField<Name32> FLDNAM, FLDVAR, FLDVR2, NXTNAM;
  PerField<double> FLDLOW{}, FLDHIH{}, FLDSTP{};
  PerField<int32_t> FLDROW{}, FLDCOL{}, FLDTYP{}, FLDTY2{}, FLDWID{}, OPTION{}, FLDSIZ{}, FILLED{};
  PerField<int32_t> FLDVAL{}, INIVAL{}, LSTSPC{}, HLPTXT{}, RETTXT{}, QRYTXT{}, ERRTXT{}, ICONAM{};
  PerField<int32_t> CHCFST{}, CHCCNT{}, LSTLIN{}, LSTDAT{}, FLDNRW{}, ENABLD{};
  // Choice slots shared by the CHOICE fields.
  std::array<int32_t, kFmChoices + 1> CHCLAB{}, CHCWID{}, CHCVAL{}, CHCSTA{};
  // Form words.
  int32_t NFIELD = 0, CHCUSD = 0, FRMLIN = 0, FRMWID = 0, STRFLD = -99, NXTFLD = -99;
  Name32 MSGVAR;
  int32_t FRMINI = 0, QFIRST = 0, QIMMED = 0, HASFLD = 0, CURFLD = 0, QKEEP = 0, REFOCS = 0;
  int32_t BARHDR = 0, BARITM = 0, HASBAR = 0;
  // Menu bar.
  std::array<int32_t, kFmBarHeaders + 1> BHTEXT{}, BHTXT2{}, BHREF{}, BHWID{}, BHENAB{}, BHCNT{}, BHFRST{},
      BHWIDE{};
  std::array<int32_t, kFmBarItems + 1> BITEXT{}, BIWID{}, BIACT{}, BIREF{}, BIENAB{};
  // The window title the engine gives the form (kept as a handle in the record).
  Chars<128> title;
};
FmMenu& fmmenu();

// The working copy to and from the words of a form record (kFmRecordWords words, the record
// head first, which these leave alone). The title goes into the record as a handle of its own
// text, reusing the handle the record held.
void fmToRecord(int32_t* words);
void fmFromRecord(const int32_t* words);
// Every handle the working copy holds is given a new handle with the same text (a copy of a
// record owns its texts); and every handle is released.
void fmDuplicateHandles();
void fmReleaseHandles();
// The next record written gets a title handle of its own.
void fmNewTitle();

// ---- Field table ----
// With the all flag, resets the form words and the bar; then resets slots first to last.
void FLDCLR(const bool& all, const int32_t& first, const int32_t& last);
// Moves fields after+1 to NFIELD up by count slots and resets the slots that open.
void FLDINS(const int32_t& after, const int32_t& count);
// Copies field from into slot to, with handles of its own.
void FLDCPY(const int32_t& from, const int32_t& to);
// Sets option bit 1 to 19 to the value; bit 0 clears the whole word; other bits are fatal.
void FLDFLG(const int32_t& bit, const bool& value, int32_t& option);
// The value of option bit 1 to 19; an option word of -99 or another bit is fatal.
bool FLDQFL(const int32_t& bit, const int32_t& option);
// The next field from from in the direction (+1 or -1) that is neither a DISPLAY nor a label.
void FLDNXT(const int32_t& from, const int32_t& direction, int32_t& result);
