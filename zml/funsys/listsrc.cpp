// Form list sources: option readers and dating routines (see listsrc.h).
#include "zml/funsys/listsrc.h"

#include <vector>

#include "platform/gvbase/tokens.h"

namespace {
// Splits the option string into at most `limit` words of 128 characters and hands them to the
// parser; a tokeniser failure is returned at once.
template <class Request, class Parser>
void readOptions(const std::string& options, int32_t limit, bool noComma, Parser parse, Request& r,
                 int32_t& status) {
  std::string line = options.substr(0, 1024);
  std::vector<LineToken> tokens;
  int32_t st = 0;
  if (noComma) CHRTKN_NOCOMMA(Field::of(line), limit, tokens, st);
  else CHRTKN(Field::of(line), limit, tokens, st);
  if (st != 0) return void(status = st);
  std::vector<std::string> args;
  args.reserve(tokens.size());
  for (const LineToken& t : tokens) args.push_back(t.text.substr(0, 128));
  parse(args, r, status);
}
void notDated(int32_t& date, int32_t& status) {
  date = 0;
  status = -1;
}
}  // namespace

void FUNSUN(const std::string& o, UniqueRequest& r, int32_t& s) { readOptions(o, 13, false, FUNAUN, r, s); }
void FUNSCV(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNACV, r, s); }
void FUNSTN(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNATN, r, s); }
void FUNSGR(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNAGR, r, s); }
void FUNSSK(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNASK, r, s); }
void FUNSIM(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNAIM, r, s); }
void FUNSFL(const std::string& o, FileRequest& r, int32_t& s) { readOptions(o, 13, false, FUNAFL, r, s); }
void FUNSLB(const std::string& o, LibraryRequest& r, int32_t& s) { readOptions(o, 13, false, FUNALB, r, s); }
void FUNSDB(const std::string& o, DatabaseRequest& r, int32_t& s) { readOptions(o, 13, false, FUNADB, r, s); }
void FUNSLAYERS(const std::string& o, LayerRequest& r, int32_t& s) { readOptions(o, 8, false, FUNALAYERS, r, s); }
void FUNSSY(const std::string& o, SymbolRequest& r, int32_t& s) { readOptions(o, 7, true, FUNASY, r, s); }
void FLDITM(const std::string& o, ItemRequest& r, int32_t& s) { readOptions(o, 13, false, FUNAIT, r, s); }

// TODO(listsrc): the CHOICE reader, the TIN check and the dating routines are not dated yet.
void fmChoiceList(const std::string&, int32_t, int32_t& count, int32_t& longest, std::array<int32_t, 4>&,
                  int32_t&, std::string&, std::string&, int32_t, int32_t, int32_t& status) {
  count = 0;
  longest = 1;
  status = -1;
}
void FUNVTN(std::string&, const std::string&, int32_t& status) { status = -1; }
void FUNDCH(const std::string&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDIT(const ItemRequest&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDUI(const UniqueRequest&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDCV(const DataSetRequest&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDFL(const FileRequest&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDLB(const LibraryRequest&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDDB(const DatabaseRequest&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDCI(const std::string&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDIN(const std::string&, const std::string&, int32_t& d, int32_t& s) { notDated(d, s); }
void FUNDFI(const std::string&, int32_t& d, int32_t& s) { notDated(d, s); }
