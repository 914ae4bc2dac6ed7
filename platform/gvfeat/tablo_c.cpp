// Forms of the TABLO routines for callers that pass NUL-terminated texts, and the names that
// the archive routines ask of the feature library.
#include "platform/gvfeat/tablo.h"

#include "platform/gvbase/messages.h"
#include "platform/gvfeat/session.h"

int32_t tblexfC(const char* name, const char* dir, const char* user) {
  int32_t status = -1;
  if (!name || !dir || !user) return status;
  TBLEXF(Field::of(name), Field::of(dir), Field::of(user), status);
  return status;
}

void CANTMS(CText table) {
  MESCHR(table);
  NONFTL(Field::of("Cannot open %1%"));
}

void TBLBD0(CText dir, CText, Text file) {
  Field::set(file, gvTabloDir(Field::view(dir)) + "/gav.dir");
}

void VX_TBLPTH_F(CText name, Text path, Text database, int32_t& status) {
  Field::blank(path);
  Field::blank(database);
  status = -1;
  auto resolve = CALL_GetFeat<kFeatTableName>();
  if (!resolve || Field::view(name).find('@') == std::string_view::npos) return;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table, owner, sub;
  Chars<16> db;
  resolve(name, dir, user, table, db, owner, sub, status);
  if (status != 0) return;
  Field::set(path, dir.view());
  Field::set(database, db.view());
}
