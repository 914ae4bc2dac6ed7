// The file conversion directives: &ENCODE writes the encoded copy of a ZML or menu file or
// shows an encoded file's header; &CONV_WATCH_TO_ZML turns a recorded watch file into a ZML
// file that replays its commands.
#include <algorithm>
#include <cctype>
#include <string>

#include "base/afile/afile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/units.h"
#include "zml/encsys/encsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/dirwords.h"
#include "zml/zml/records.h"
#include "zml/zml/settings.h"
#include "zml/zml/sources.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Carries out two directives that take file names from the current command line and write a
// converted file. Each starts at the saved token position, reads its words in order and answers
// bad syntax with the usage text. Both set status to -1 before the real work, so that an early
// return counts as a failure unless a later step replaces it.
ZmlCommon& C() { return zmlcmn(); }
int32_t word(int32_t& pos, std::string& tok, std::size_t size) { return dirword::fieldWord(pos, tok, size); }
// The list is packed into entries of equal width, and the result is the 1-based entry number. Both
// words of &ENCODE are padded to 12 characters, so &LISTHEADER gives 2.
int32_t keyword(const std::string& tok, const char* list, int32_t count, int32_t width) {
  return dirword::findKeyword(tok, list, width, count);
}
void usage(int32_t code, int32_t& status) {
  ZMLUSG(code);
  status = -1;
}
// The argument is queued first because the message text refers to it as %1%. Status is left alone:
// the callers have already set it.
void error(const char* text, const std::string& arg) {
  meschrC(arg.c_str());
  zmlmsgC(kZmlError, text);
}
using gvtext::lower;
}  // namespace

void ADENCO(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos;
  std::string tok, name, next;
  int32_t k = word(pos, tok, 1024) == 2 ? keyword(tok, "&ENCRYPT    &LISTHEADER ", 2, 12) : 0;
  if (k <= 0) return usage(62, status);
  status = -1;
  if (word(pos, name, 128) != 2) return usage(62, status);
  // Kept because the look-ahead on the next line moves pos past the first header word, while the
  // header must be cut from the line right after the file name.
  int32_t after = pos;
  bool more = word(pos, next, 1024) != 1;
  if (k == 2) {
    if (more) return usage(62, status);
    Chars<128> header;
    int32_t st = 0;
    ENCRHD(Field::of(name), header, st);
    if (st == -1) return error("Unable to open file %1%", name);
    if (st == -2) return error("Error reading header from file %1%", name);
    MESCHR(header);
    INFORM(Field::of("%1%"));
    status = st;
    return;
  }
  std::string input = gvLowerName(gvExpandName(name, -17));
  int32_t st = 0;
  AEXIST(Field::of(input), st);
  if (st != 0) input = gvExpandName(name, -17);  // a name whose case the file system keeps
  std::string ext = lower(gvPathExt(input));
  // The sign selects the counterpart: an input with extension ZMLREX(1) is written with
  // ZMLREX(-1), and one with ZMLREX(2) with ZMLREX(-2).
  int32_t kind = ext == ZMLREX(1) ? -1 : ext == ZMLREX(2) ? -2 : 0;
  if (kind == 0) {
    MESCHR(Field::of(name));
    meschrC(ZMLREX(1).c_str());
    meschrC(ZMLREX(2).c_str());
    zmlmsgC(kZmlError, "File %1% must have one of the extensions %2% or %3%");
    return;
  }
  std::string output = lower(input.substr(0, input.size() - ext.size()) + ZMLREX(kind));
  // Only the file part is taken from the lower-cased name; the directory comes from input and so
  // keeps its case.
  output = gvPathJoin(gvPathDir(input), gvPathFile(output));
  std::string header;
  if (more) {
    std::string l(c.text.line.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, 1024)));
    // Positions are 1-based, so after = 21 cuts at offset 20. The min keeps substr within the line
    // when nothing follows.
    header = l.substr(std::min<std::size_t>(static_cast<std::size_t>(after - 1), l.size()));
    header.erase(0, std::min(header.find_first_not_of(' '), header.size()));
    // The line holds its quoted strings parked: the header gets them back as typed.
    Chars<1024> text(header);
    int32_t n = static_cast<int32_t>(header.size()), rst = 0;
    // Release 0 keeps the handles, since the command line itself still holds these symbols.
    ZMLRRV(text, n, 0, rst);
    header.assign(text.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 1024)));
    // Cut only after the restore, because a short symbol can stand for a much longer string.
    if (header.size() > 128) header.resize(128);
  }
  ENCFIL(Field::of(input), Field::of(output), Field::of(header), st);
  if (st == -1) error("Unable to open file %1%", input);
  else if (st == -2) error("Unable to create file %1%", output);
  else if (st == -3) error("Error reading file %1%", input);
  status = st;
}

void ADCWTZ(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos;
  status = -1;
  std::string watch, zml, opt, extra;
  // The order of the two reads matters, as each moves pos: the watch file comes first, then the
  // file to create.
  if (word(pos, watch, 128) != 2 || word(pos, zml, 128) != 2) return usage(32, status);
  int32_t coordinates = 0;
  if (word(pos, opt, 1024) != 1) {
    if (keyword(opt, "&COORDINATES", 1, 12) != 1 || word(pos, extra, 1024) != 1) return usage(32, status);
    coordinates = 1;
  }
  int32_t in = 0, out = 0, st = 0;
  AOPEN(in, Field::of(watch), st);
  if (st != 0) return error("Unable to open file %1%", watch);
  ACREAT(out, Field::of(zml), st);
  if (st != 0) {
    // The input unit is already open here and must be closed before leaving.
    ACLOSE(in);
    return error("Unable to create file %1%", zml);
  }
  for (;;) {
    Chars<1024> line;
    int32_t len = 0;
    // SRCRDW does the translation and gets the coordinates choice on each call; the loop just
    // copies its lines until st is nonzero.
    SRCRDW(in, coordinates, line, len, st);
    if (st != 0) break;
    // An empty input comes as "~", which replays as an empty line.
    gvUnitWrite(out, std::string_view(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024))));
  }
  ACLOSE(in);
  ACLOSE(out);
  status = 0;
}
