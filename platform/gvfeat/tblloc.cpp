// TBLLOC: where a TABLO table's rows are, for callers that follow a table by its file's stamp.
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablestore.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvbase/strcase.h"

using namespace gvfeat;

void TBLLOC(CText name, CText dirf, CText user, Text file, int32_t& status) {
  Field::blank(file);
  status = -1;
  std::string dir = gvTabloDir(Field::view(dirf));
  std::string u = gvtext::upper(gvtext::trim(Field::view(user)));
  TabloDir d;
  if (!readTabloDir(dir, d, "TBLLOC")) return;
  int i = findEntry(d, gvtext::upper(gvtext::trim(Field::view(name))), u.empty() ? std::string("GAV") : u);
  if (i < 0) return;
  std::string path = rowsFileOf(d, d.entries[static_cast<std::size_t>(i)]);
  // A cut path would name another file.
  if (path.size() > file.size()) return;
  Field::set(file, path);
  status = 0;
}
