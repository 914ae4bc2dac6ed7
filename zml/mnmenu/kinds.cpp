// The per-kind stores: pulldown (with sidebars and new pulldowns), matrix, key and form. Each
// wraps the generic store with its record length, id offset and working copy. The window
// title of a pulldown or matrix record is a string-pool handle in the record's first spare
// word, apart from the head, so a titled record is still found by its file name.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace {
PdMenu pd;
MxMenu mx;
KyMenu ky;
FmStore fm;
void storesReset() {
  pd = PdMenu{};
  mx = MxMenu{};
  ky = KyMenu{};
  fm = FmStore{};
}
GAV_REGISTER_RESET("menu stores", storesReset);

void release(int32_t h) {
  if (h > 0) strrel(h);
}
// A handle of its own holding the same text, so that two records never share one.
int32_t duplicate(int32_t h) { return h > 0 ? strcre(Field::of(strtext(h))) : h; }

void loadTitle(int32_t handle, Chars<128>& title) { title.set(handle > 0 ? strtext(handle) : std::string()); }
void saveTitle(int32_t& handle, const Chars<128>& title) {
  if (title.len() == 0) {
    if (handle > 0) strblk(handle);
    return;
  }
  if (handle <= 0) strnew(handle);
  strput(handle, title.span().first(title.len()));
}

// Clears the stored bit and reads the record into the working copy for its handles; the
// working copy then matches no stored record.
void freeRecord(MenuStore& s, const WorkRecord& w, int32_t record, const char* routine) {
  BITOFF(s.stored, record);
  std::vector<int32_t> words(std::size_t(w.words));
  int32_t st = 0;
  MEMGET(s.channel, record, words, st);
  if (st != 0) {
    std::string t = std::string("~ read record(") + routine + ")";
    mesrtnC(routine);
    FATAL(Field::of(t.c_str()));
  }
  std::memcpy(w.data, words.data(), words.size() * 4);
  s.current = 0;
}

// An action handle is released apart only when it is not the text's own handle.
void releaseEntry(int32_t text, int32_t action, int32_t ref) {
  if (action > 0 && action != text) release(action);
  release(text);
  release(ref);
}
}  // namespace

PdMenu& pdmenu() { return pd; }
MxMenu& mxmenu() { return mx; }
KyMenu& kymenu() { return ky; }
FmStore& fmstore() { return fm; }

// ---- Pulldown ----
void PDINI() { MNINI(2228, pd.store); }
void PDQIT() { MNQIT(pd.store); }
void PDSTOR(CText file, CText owner, int32_t& id) {
  pd.rec.title = pd.title.len() ? strcre(pd.title.span().first(pd.title.len())) : 0;
  int32_t r = 0;
  MNSTOR(file, owner, r, pd.store, work(pd.rec));
  id = r + kPdOffset;
}
void PDLOAD(const int32_t& id) {
  MNLOAD(id - kPdOffset, pd.store, work(pd.rec));
  loadTitle(pd.rec.title, pd.title);
}
void PDSAVE(const int32_t& id) {
  saveTitle(pd.rec.title, pd.title);
  MNSAVE(id - kPdOffset, pd.store, work(pd.rec));
}
void PDCOPY(CText file, CText owner, int32_t& id) {
  int32_t r = id - kPdOffset;
  MNCOPY(file, owner, r, pd.store, work(pd.rec));
  PdRecord& c = pd.rec;
  for (int i = 0; i < 20; ++i) {
    bool own = c.hdrAction[i] != c.hdrText[i];
    c.hdrText[i] = duplicate(c.hdrText[i]);
    c.hdrAction[i] = own ? duplicate(c.hdrAction[i]) : c.hdrText[i];
    c.hdrRef[i] = duplicate(c.hdrRef[i]);
  }
  for (int i = 0; i < 400; ++i) {
    bool own = c.chAction[i] != c.chText[i];
    c.chText[i] = duplicate(c.chText[i]);
    if (c.chAction[i] > 0) c.chAction[i] = own ? duplicate(c.chAction[i]) : c.chText[i];
    c.chRef[i] = duplicate(c.chRef[i]);
  }
  c.title = duplicate(c.title);
  MNSAVE(r, pd.store, work(pd.rec));
  id = r + kPdOffset;
}
void PDUSED(const int32_t& code, const int32_t& id, int32_t& result) { MNUSED(code, id - kPdOffset, result, pd.store); }
void PDFREE(const int32_t& record) {
  freeRecord(pd.store, work(pd.rec), record, "PDFREE");
  const PdRecord& c = pd.rec;
  for (int i = 0; i < 20; ++i) releaseEntry(c.hdrText[i], c.hdrAction[i], c.hdrRef[i]);
  for (int i = 0; i < 400; ++i) releaseEntry(c.chText[i], c.chAction[i], c.chRef[i]);
  release(c.title);
}
void PDQLOA(CText file, int32_t& id) {
  int32_t r = 0;
  MNQLOA(file, r, pd.store, work(pd.rec), &PDFREE);
  if (r) loadTitle(pd.rec.title, pd.title);
  id = r ? r + kPdOffset : 0;
}
void PDNAME(Text name) {
  Field::blank(name);
  Field::set(name, pd.title.view());
}
void PDKIND(const int32_t& id, int32_t& type) {
  if (id - kPdOffset != pd.store.current) PDLOAD(id);
  type = pd.rec.type;
}

// ---- Matrix ----
void MXINI() { MNINI(1003, mx.store); }
void MXQIT() { MNQIT(mx.store); }
void MXSTOR(CText file, CText owner, int32_t& id) {
  mx.rec.title = mx.title.len() ? strcre(mx.title.span().first(mx.title.len())) : 0;
  int32_t r = 0;
  MNSTOR(file, owner, r, mx.store, work(mx.rec));
  id = r + kMxOffset;
}
void MXLOAD(const int32_t& id) {
  MNLOAD(id - kMxOffset, mx.store, work(mx.rec));
  loadTitle(mx.rec.title, mx.title);
}
void MXSAVE(const int32_t& id) {
  saveTitle(mx.rec.title, mx.title);
  MNSAVE(id - kMxOffset, mx.store, work(mx.rec));
}
void MXCOPY(CText file, CText owner, int32_t& id) {
  int32_t r = id - kMxOffset;
  MNCOPY(file, owner, r, mx.store, work(mx.rec));
  for (int32_t& v : mx.rec.values) v = duplicate(v);
  mx.rec.title = duplicate(mx.rec.title);
  MNSAVE(r, mx.store, work(mx.rec));
  id = r + kMxOffset;
}
void MXUSED(const int32_t& code, const int32_t& id, int32_t& result) { MNUSED(code, id - kMxOffset, result, mx.store); }
void MXFREE(const int32_t& record) {
  freeRecord(mx.store, work(mx.rec), record, "MXFREE");
  for (int32_t v : mx.rec.values) release(v);
  release(mx.rec.title);
}
void MXQLOA(CText file, int32_t& id) {
  int32_t r = 0;
  MNQLOA(file, r, mx.store, work(mx.rec), &MXFREE);
  if (r) loadTitle(mx.rec.title, mx.title);
  id = r ? r + kMxOffset : 0;
}
void MXNAME(Text name) {
  Field::blank(name);
  Field::set(name, mx.title.view());
}

// ---- Key ----
void KYINI() { MNINI(677, ky.store); }
void KYQIT() { MNQIT(ky.store); }
void KYSTOR(CText file, CText owner, int32_t& id) {
  int32_t r = 0;
  MNSTOR(file, owner, r, ky.store, work(ky.rec));
  id = r + kKyOffset;
}
void KYLOAD(const int32_t& id) { MNLOAD(id - kKyOffset, ky.store, work(ky.rec)); }
void KYSAVE(const int32_t& id) { MNSAVE(id - kKyOffset, ky.store, work(ky.rec)); }
void KYCOPY(CText file, CText owner, int32_t& id) {
  int32_t r = id - kKyOffset;
  MNCOPY(file, owner, r, ky.store, work(ky.rec));
  id = r + kKyOffset;
}
void KYUSED(const int32_t& code, const int32_t& id, int32_t& result) { MNUSED(code, id - kKyOffset, result, ky.store); }
// The return lines of the key table stay allocated.
void KYFREE(const int32_t& record) { freeRecord(ky.store, work(ky.rec), record, "KYFREE"); }
void KYQLOA(CText file, int32_t& id) {
  int32_t r = 0;
  MNQLOA(file, r, ky.store, work(ky.rec), &KYFREE);
  id = r ? r + kKyOffset : 0;
}

// ---- Form ----
namespace {
void formToRecord() { fmToRecord(reinterpret_cast<int32_t*>(&fm.rec)); }
void formFromRecord() { fmFromRecord(reinterpret_cast<const int32_t*>(&fm.rec)); }
}  // namespace
void FMINI() { MNINI(8651, fm.store); }
void FMQIT() { MNQIT(fm.store); }
void FMSTOR(CText file, CText owner, int32_t& id) {
  fmNewTitle();
  formToRecord();
  int32_t r = 0;
  MNSTOR(file, owner, r, fm.store, work(fm.rec));
  id = r + kFmOffset;
}
void FMLOAD(const int32_t& id) {
  MNLOAD(id - kFmOffset, fm.store, work(fm.rec));
  formFromRecord();
}
void FMSAVE(const int32_t& id) {
  formToRecord();
  MNSAVE(id - kFmOffset, fm.store, work(fm.rec));
}
void FMCOPY(CText file, CText owner, int32_t& id) {
  int32_t r = id - kFmOffset;
  MNCOPY(file, owner, r, fm.store, work(fm.rec));
  formFromRecord();
  fmDuplicateHandles();
  fmmenu().QFIRST = 1;
  formToRecord();
  MNSAVE(r, fm.store, work(fm.rec));
  id = r + kFmOffset;
}
void FMUSED(const int32_t& code, const int32_t& id, int32_t& result) {
  MNUSED(code, id - kFmOffset, result, fm.store);
  if (code != -1) return;
  // A form whose window was ended has had its record freed: only the in-use bit goes.
  if (!BITTST(fm.store.stored, id - kFmOffset)) return;
  // The record is brought into the working copy first, so that the save writes this form.
  if (fm.store.current != id - kFmOffset) FMLOAD(id);
  FmMenu& f = fmmenu();
  f.QFIRST = 1;
  for (int i = 1; i <= kFmFields; ++i) f.FILLED[i] = 0;
  FMSAVE(id);
}
void FMFREE(const int32_t& record) {
  freeRecord(fm.store, work(fm.rec), record, "FMFREE");
  formFromRecord();
  fmReleaseHandles();
}
void FMQLOA(CText file, int32_t& id) {
  int32_t r = 0;
  MNQLOA(file, r, fm.store, work(fm.rec), &FMFREE);
  if (r) formFromRecord();
  id = r ? r + kFmOffset : 0;
}
void FMNAME(Text name) {
  Field::blank(name);
  Field::set(name, fmmenu().title.view());
}
