// The form working copy, its record image and the field table.
#include "zml/fmmenu/fmrecord.h"

#include <algorithm>
#include <cstring>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/wordmap.h"
#include "zml/zml/strpool.h"

namespace {
FmMenu form;
int32_t titleHandle = 0;  // the title's handle in the record the working copy came from
// The title handle lies outside FmMenu, so it must be reset together with the form or it would
// point at a text of an earlier state.
void formReset() {
  form = FmMenu{};
  titleHandle = 0;
}
GAV_REGISTER_RESET("fmmenu", formReset);

// Word offsets of the record image (docs/menustore.md).
constexpr int kFieldWords = 37;   // 100 fields of 28 words
// Each offset follows from the one before: 37 + 100 * 28 = 2837, then 2837 + 100 * 4 = 3237.
// Adding a word to a slot moves everything after it and makes existing records unreadable.
constexpr int kChoiceWords = 2837;  // 100 choice slots of 4 words
constexpr int kFormWords = 3237;  // 16 form words
constexpr int kTitleWord = 3253;
constexpr int kCharWords = 3282;  // 401 names of 32 characters
// 3282 + 401 * 8 = 6490, a name of 32 characters taking 8 words.
constexpr int kBarWords = 6490;   // 20 headers of 8 words, then 400 items of 5 words

// Walks the words of a record in order, in either direction of copy.
struct Cursor {
  // Exactly one of w and r is set. With w set the form is written to the record, otherwise it is
  // filled from it, so a single walk keeps both directions in step.
  int32_t* w;
  const int32_t* r;
  int at;
  void word(int32_t& v) {
    if (w)
      w[at] = v;
    else
      v = r[at];
    ++at;
  }
  // Copied by bytes because a double may start on an odd word: the first one is at word 37, which
  // is not a multiple of 8 bytes.
  void real(double& v) {
    if (w)
      std::memcpy(w + at, &v, 8);
    else
      std::memcpy(&v, r + at, 8);
    at += 2;
  }
  void name(Name32& n) {
    if (w)
      std::memcpy(reinterpret_cast<char*>(w) + std::size_t(at) * 4, n.data(), 32);
    else
      std::memcpy(n.data(), reinterpret_cast<const char*>(r) + std::size_t(at) * 4, 32);
    at += 8;
  }
};

// The order of the items in each list is the record layout itself, so reordering a list changes
// the format even though reading and writing would still agree with each other.
void walk(Cursor c) {
  FmMenu& f = form;
  c.at = kFieldWords;
  for (int i = 1; i <= kFmFields; ++i) {
    c.real(f.FLDLOW[i]);
    c.real(f.FLDHIH[i]);
    c.real(f.FLDSTP[i]);
    for (auto* p : {&f.FLDROW, &f.FLDCOL, &f.FLDTYP, &f.FLDTY2, &f.FLDWID, &f.OPTION, &f.FLDSIZ, &f.FILLED,
                    &f.FLDVAL, &f.INIVAL, &f.LSTSPC, &f.HLPTXT, &f.RETTXT, &f.QRYTXT, &f.ERRTXT, &f.ICONAM,
                    &f.CHCFST, &f.CHCCNT, &f.LSTLIN, &f.LSTDAT, &f.FLDNRW, &f.ENABLD})
      c.word((*p)[i]);
  }
  c.at = kChoiceWords;
  for (int i = 1; i <= kFmChoices; ++i)
    for (auto* p : {&f.CHCLAB, &f.CHCWID, &f.CHCVAL, &f.CHCSTA}) c.word((*p)[i]);
  c.at = kFormWords;
  for (int32_t* p : {&f.NFIELD, &f.CHCUSD, &f.FRMLIN, &f.FRMWID, &f.STRFLD, &f.NXTFLD, &f.FRMINI, &f.QFIRST,
                     &f.QIMMED, &f.HASFLD, &f.CURFLD, &f.QKEEP, &f.REFOCS, &f.BARHDR, &f.BARITM, &f.HASBAR})
    c.word(*p);
  // No jump is needed: after 16 form words from 3237 the cursor stands at 3253, the title's word.
  c.word(titleHandle);
  c.at = kCharWords;
  // Names are grouped by item, not by field: 100 FLDNAM, then 100 FLDVAR and so on. FLDVAR[1] is
  // at 3282 + 800 = 4082, and MSGVAR comes last at 6482.
  for (auto* p : {&f.FLDNAM, &f.FLDVAR, &f.FLDVR2, &f.NXTNAM})
    for (int i = 1; i <= kFmFields; ++i) c.name((*p)[i]);
  c.name(f.MSGVAR);
  c.at = kBarWords;
  for (int i = 1; i <= kFmBarHeaders; ++i)
    for (auto* p : {&f.BHTEXT, &f.BHTXT2, &f.BHREF, &f.BHWID, &f.BHENAB, &f.BHCNT, &f.BHFRST, &f.BHWIDE})
      c.word((*p)[i]);
  for (int i = 1; i <= kFmBarItems; ++i)
    for (auto* p : {&f.BITEXT, &f.BIWID, &f.BIACT, &f.BIREF, &f.BIENAB}) c.word((*p)[i]);
}

// Zero means no text and negative values are codes, so both come back unchanged; only a positive
// handle gets a new string with the same text.
int32_t duplicate(int32_t h) {
  if (h <= 0) return h;
  int32_t n = 0;
  strnew(n);
  strcph(h, n);
  return n;
}
void release(int32_t h) {
  if (h > 0) strrel(h);
}

// Every handle of a field slot.
template <class F>
void fieldHandles(int i, F f) {
  // LSTDAT is not in this list, so duplicating and releasing leave it alone. A new text column
  // must be added here or its strings will be shared between copies.
  for (auto* p : {&form.FLDVAL, &form.INIVAL, &form.LSTSPC, &form.LSTLIN, &form.HLPTXT, &form.RETTXT,
                  &form.QRYTXT, &form.ERRTXT, &form.ICONAM})
    f((*p)[i]);
}

// Applies op to every handle of the form; a header's second copy and an item's action that
// are the entry's text handle follow that handle rather than being handled twice.
template <class Op>
void everyHandle(Op op) {
  FmMenu& f = form;
  for (int i = 1; i <= kFmFields; ++i) fieldHandles(i, [&](int32_t& h) { h = op(h); });
  for (int i = 1; i <= kFmChoices; ++i) {
    f.CHCLAB[i] = op(f.CHCLAB[i]);
    f.CHCVAL[i] = op(f.CHCVAL[i]);
  }
  f.FRMINI = op(f.FRMINI);
  for (int i = 1; i <= kFmBarHeaders; ++i) {
    // Compared before BHTEXT is overwritten, since afterwards the old handle is gone. With a
    // releasing op both end as 0 after one release.
    bool same = f.BHTXT2[i] == f.BHTEXT[i];
    f.BHTEXT[i] = op(f.BHTEXT[i]);
    f.BHTXT2[i] = same ? f.BHTEXT[i] : op(f.BHTXT2[i]);
    f.BHREF[i] = op(f.BHREF[i]);
  }
  for (int i = 1; i <= kFmBarItems; ++i) {
    bool same = f.BIACT[i] == f.BITEXT[i];
    f.BITEXT[i] = op(f.BITEXT[i]);
    f.BIACT[i] = same ? f.BITEXT[i] : op(f.BIACT[i]);  // structure codes are negative: kept
    f.BIREF[i] = op(f.BIREF[i]);
  }
}

void clearSlot(int i) {
  FmMenu& f = form;
  f.FLDTYP[i] = kFldFree;
  f.FLDROW[i] = f.FLDCOL[i] = 0;
  // -99 marks a value not yet set. FLDFLG turns such an option word into 0 on first use, and
  // FLDQFL refuses to read it.
  f.FLDWID[i] = -99;
  f.OPTION[i] = -99;
  f.FLDSIZ[i] = 1024;
  f.FLDNRW[i] = 1;
  f.FILLED[i] = 0;
  f.FLDNAM[i] = f.FLDVAR[i] = f.FLDVR2[i] = f.NXTNAM[i] = Name32();
  // Only forgets the handles. A caller that still owns the texts has to release them before
  // clearing the slot.
  fieldHandles(i, [](int32_t& h) { h = 0; });
  f.LSTDAT[i] = 0;
  f.FLDLOW[i] = f.FLDHIH[i] = f.FLDSTP[i] = 0;
  f.FLDTY2[i] = 0;
  f.CHCFST[i] = f.CHCCNT[i] = 0;
  f.ENABLD[i] = 1;
}

// Every per-field item but the enabled flag, from slot a to slot b.
void moveSlot(int a, int b) {
  FmMenu& f = form;
  for (auto* p : {&f.FLDNAM, &f.FLDVAR, &f.FLDVR2, &f.NXTNAM}) (*p)[b] = (*p)[a];
  for (auto* p : {&f.FLDLOW, &f.FLDHIH, &f.FLDSTP}) (*p)[b] = (*p)[a];
  for (auto* p : {&f.FLDROW, &f.FLDCOL, &f.FLDTYP, &f.FLDTY2, &f.FLDWID, &f.OPTION, &f.FLDSIZ, &f.FILLED,
                  &f.FLDVAL, &f.INIVAL, &f.LSTSPC, &f.HLPTXT, &f.RETTXT, &f.QRYTXT, &f.ERRTXT, &f.ICONAM,
                  &f.CHCFST, &f.CHCCNT, &f.LSTLIN, &f.LSTDAT, &f.FLDNRW})
    (*p)[b] = (*p)[a];
}

// Does not return, and the callers rely on that: they index the table right after their range
// checks.
[[noreturn]] void fatal(const char* routine, const char* text) {
  mesrtnC(routine);
  FATAL(Field::of(text));
}
// Everything but displays and labels counts, a free slot included.
bool eligible(int i) { return form.FLDTYP[i] != kFldDisplay && form.FLDTYP[i] != kFldLabel; }
}  // namespace

FmMenu& fmmenu() { return form; }

// The title must be settled before the walk, which writes its handle. An emptied title keeps its
// handle with a blanked text; a first title gets a new one.
void fmToRecord(int32_t* words) {
  if (form.title.len() == 0) {
    if (titleHandle > 0) strblk(titleHandle);
  } else {
    if (titleHandle <= 0) strnew(titleHandle);
    strput(titleHandle, form.title.span().first(form.title.len()));
  }
  walk({words, nullptr, 0});
}

// The reverse order: the walk brings in the handle, and only then can the title text be fetched.
void fmFromRecord(const int32_t* words) {
  walk({nullptr, words, 0});
  form.title.set(titleHandle > 0 ? strtext(titleHandle) : std::string());
  if (Field::len(form.title.span()) == 0) form.title = Chars<128>();
}

// Gives the working copy texts of its own, so that later changes or releases do not touch those of
// the record it was loaded from.
void fmDuplicateHandles() {
  everyHandle(duplicate);
  titleHandle = duplicate(titleHandle);
}

// A handle is released once even when it appears twice.
void fmReleaseHandles() {
  everyHandle([](int32_t h) {
    release(h);
    return 0;
  });
  release(titleHandle);
  titleHandle = 0;
}

// A new record begins without a title handle of its own.
void fmNewTitle() { titleHandle = 0; }

// The all flag covers only the form-wide values and the bar; slots are cleared from first to last
// in either case, so a full clear is FLDCLR(true, 1, 100). The title and QFIRST are left as they
// are.
void FLDCLR(const bool& all, const int32_t& first, const int32_t& last) {
  FmMenu& f = form;
  if (all) {
    f.NFIELD = f.CHCUSD = f.FRMLIN = f.FRMWID = 0;
    f.FRMINI = 0;
    f.MSGVAR = Name32();
    f.NXTFLD = f.STRFLD = -99;
    f.QIMMED = 0;
    f.BARHDR = f.BARITM = f.HASBAR = 0;
    for (int i = 1; i <= kFmBarHeaders; ++i) {
      f.BHTEXT[i] = f.BHTXT2[i] = f.BHREF[i] = f.BHWID[i] = f.BHCNT[i] = f.BHFRST[i] = f.BHWIDE[i] = 0;
      f.BHENAB[i] = 1;
    }
    for (int i = 1; i <= kFmBarItems; ++i) {
      f.BITEXT[i] = f.BIWID[i] = f.BIACT[i] = f.BIREF[i] = 0;
      f.BIENAB[i] = 1;
    }
  }
  for (int i = std::max(first, 1); i <= std::min(last, int32_t(kFmFields)); ++i) clearSlot(i);
}

// Opens a gap but leaves NFIELD to the caller. With 5 fields, after 2 and count 2, slots 5, 4 and
// 3 go to 7, 6 and 5, and slots 3 and 4 are cleared.
void FLDINS(const int32_t& after, const int32_t& count) {
  if (count <= 0) return;
  if (after < 0 || form.NFIELD + count > kFmFields) fatal("FLDINS", "Too many fields (FLDINS)");
  // From the top down, so no slot is overwritten before it has been moved.
  for (int i = form.NFIELD; i > after; --i) moveSlot(i, i + count);
  FLDCLR(false, after + 1, after + count);
}

void FLDCPY(const int32_t& from, const int32_t& to) {
  if (from < 1 || from > kFmFields || to < 1 || to > kFmFields) fatal("FLDCPY", "Invalid FIELD (FLDCPY)");
  if (from == to) return;
  FmMenu& f = form;
  for (auto* p : {&f.FLDTYP, &f.FLDROW, &f.FLDCOL, &f.FLDWID, &f.OPTION, &f.FLDSIZ, &f.FILLED, &f.FLDTY2,
                  &f.CHCFST, &f.CHCCNT, &f.FLDNRW, &f.LSTDAT})
    (*p)[to] = (*p)[from];
  for (auto* p : {&f.FLDNAM, &f.FLDVAR, &f.FLDVR2, &f.NXTNAM}) (*p)[to] = (*p)[from];
  for (auto* p : {&f.FLDLOW, &f.FLDHIH, &f.FLDSTP}) (*p)[to] = (*p)[from];
  // Texts are duplicated, not shared, so either field can later be released without harming the
  // other.
  for (auto* p : {&f.FLDVAL, &f.INIVAL, &f.LSTSPC, &f.LSTLIN, &f.HLPTXT, &f.RETTXT, &f.QRYTXT, &f.ERRTXT,
                  &f.ICONAM})
    (*p)[to] = duplicate((*p)[from]);
}

// Bit 0 is not an option but a request to clear the whole word; the options are 1 to 19.
void FLDFLG(const int32_t& bit, const bool& value, int32_t& option) {
  if (bit == 0) {
    option = 0;
    return;
  }
  if (bit < 1 || bit > 19) fatal("FLDFLG", "Invalid OPTFLG (FLDFLG)");
  // Must come before the bit is set: as a bit pattern -99 has most bits on, and they would read as
  // options.
  if (option == -99) option = 0;
  SETMAP(&option, 1, bit, value);
}

bool FLDQFL(const int32_t& bit, const int32_t& option) {
  if (option == -99) fatal("FLDQFL", "Uninitialized OPTION(FLDQFL)");
  if (bit < 1 || bit > 19) fatal("FLDQFL", "Invalid OPTFLG (FLDQFL)");
  return GETMAP(&option, 1, bit);
}

// Returns the next field that is not a display or label, wrapping at the ends. With 3 fields, only
// slot 1 eligible and from 1, forward tries 2 and 3 and comes back to 1. The result 1 also means
// that nothing was found, so callers cannot take it as proof of an eligible field.
void FLDNXT(const int32_t& from, const int32_t& direction, int32_t& result) {
  if (direction != 1 && direction != -1) fatal("FLDNXT", "Invalid DIRECT (FLDNXT)");
  const int n = std::min(form.NFIELD, int32_t(kFmFields));
  result = 1;
  if (n <= 0) return;
  // A position outside the table is pulled to just beyond its end: with 3 fields, 9 becomes 4 and
  // backward starts at 3.
  int i = std::clamp(int(from), 0, n + 1);
  if (direction == 1) {
    // Starting from 0 the first pass already covers the whole table, so it counts as the wrapped
    // one and no second pass follows.
    bool wrapped = from == 0;
    for (;;) {
      ++i;
      if (i > n) {
        if (wrapped) return;  // result 1
        wrapped = true;
        i = 1;
      }
      if (eligible(i)) {
        result = i;
        return;
      }
    }
  }
  // Backward: one round over the table at most; with no eligible field the result is 1.
  for (int step = 0; step <= n; ++step) {
    --i;
    if (i < 1) i = n;
    if (eligible(i)) {
      result = i;
      return;
    }
  }
}
