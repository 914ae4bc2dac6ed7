// The workspace, station and reply directives: &WORKSPACE, &STATION, &DELVAR, &LISTFILES,
// &SHOW and &IACRETURN, with the station-file run and the user-file listing.
#include <algorithm>
#include <cctype>
#include <string>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messwitch.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvfeat/tblexpr.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/dirwords.h"
#include "zml/zml/records.h"
#include "zml/zml/settings.h"
#include "zml/zml/show.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/userfiles.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Carries out directives that change or report session state. Each one reads its words from the
// current line in the shared ZmlCommon record, starting at tokenPos, and answers through status: 0
// when done, -1 after a usage or error message, or a status passed on from a called routine. The
// reply text is kept apart from that record, in one static string that ADIACRET fills through
// iacSetReply and iacReplyText hands out.
ZmlCommon& C() { return zmlcmn(); }
using dirword::fieldWord;
// Gives 1 when the line has no further word and 2 for a word the directives accept as a name; pos
// moves on past what was read.
int32_t word(int32_t& pos, std::string& tok) { return fieldWord(pos, tok); }
int32_t word(int32_t& pos, std::string& tok, std::size_t size) { return fieldWord(pos, tok, size); }
std::string lineText() {
  const auto& c = C();
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
// The line from a 1-based column on.
std::string from(int32_t column) {
  // A column below 1 counts as 1, and one past the end gives an empty text, so substr cannot
  // throw.
  std::string l = lineText();
  return l.substr(std::min<std::size_t>(static_cast<std::size_t>(std::max(column, 1) - 1), l.size()));
}
using gvtext::ltrim;
using gvtext::rtrim;
void usage(int32_t code, int32_t& status) {
  ZMLUSG(code);
  status = -1;
}
std::string& reply() {
  static std::string r;
  return r;
}
}  // namespace

void iacSetReply(CText text, int32_t length) {
  // The length is held between 0 and the size of the text, so a caller's larger count cannot read
  // past it.
  auto n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size())));
  reply() = rtrim(std::string(text.data(), n));
}
const std::string& iacReplyText() { return reply(); }

void SRCSTA(CText name, CText args, int32_t& status) {
  std::string path = gvExpandName(Field::view(name), -13);
  int32_t st = 0;
  // A missing file gives -1 with no message, leaving the wording to the caller; a file that is
  // found but fails in SRCFIL gets the warning here.
  AEXIST(Field::of(path), st);
  if (st != 0) {
    status = -1;
    return;
  }
  SRCFIL(Field::of(path), args, status);
  if (status != 0) {
    meschrC(path.c_str());
    zmlmsgC(kZmlWarning, "Unable to read ZML station file %1%");
  }
}

void ADWORK(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos;
  std::string name, more;
  if (word(pos, name, 128) != 2 || word(pos, more) != 1) return usage(26, status);
  // Only -2 has a message of its own here; any other status goes to the caller as it came.
  int32_t st = 0;
  WRKSET(Field::of(name), st);
  if (st == -2) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Workspace %1% does not exist");
    status = -1;
    return;
  }
  c.ints.changed = 1;
  status = st;
}

void ADSTAT(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos;
  std::string name, next;
  if (word(pos, name, 128) != 2) return usage(52, status);
  // The look-ahead for a second word moves pos, so the column after the name is saved first. The
  // arguments are then the raw rest of the line, or one blank when there are none.
  int32_t after = pos;
  std::string args = word(pos, next) == 1 ? std::string(" ") : from(after);
  int32_t st = 0;
  SRCSTA(Field::of(name), Field::of(args), st);
  if (st != 0) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Station %1% does not exist");
    status = -1;
    return;
  }
  // Reached only when the station file ran with status 0, so a failed directive leaves the station
  // name as it was.
  c.text.station.set(name);
  c.ints.changed = 1;
  status = 0;
}

void ADDELV(int32_t& status) {
  int32_t pos = C().ints.tokenPos;
  std::string tok;
  if (word(pos, tok) == 1) return usage(58, status);
  // The first word was already read by the usage test, hence the test at the end. Names are cut to
  // 32 characters, and the status of one deletion does not stop the others.
  do {
    int32_t st = 0;
    symdel(Field::of(tok.substr(0, 32)), st);
  } while (word(pos, tok) != 1);
  status = 0;
}

void ADLSTF(int32_t& status) {
  int32_t pos = C().ints.tokenPos;
  std::string tok;
  if (word(pos, tok) != 1) return usage(44, status);
  ZMLULS();
  status = 0;
}

void ADSHOW(int32_t& status) {
  auto& c = C();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  if (st != 0) {
    status = st;
    return;
  }
  ZMLECX();
  std::string request = rtrim(ltrim(from(c.ints.tokenPos)));
  if (request.empty()) return usage(50, status);
  Chars<kZmlLine> result;
  // Goes in as the capacity of the result field and comes back as the length of the value.
  int32_t length = kZmlLine;
  ZMLSHO(Field::of(request), result, length, st);
  if (st != 0) return usage(50, status);
  // The value is shown whatever &MESSAGES says.
  int32_t level = VALMES();
  MESON();
  // At least one character is passed, so an empty value still shows as a blank line.
  MESCHR(result, std::max(length, 1));
  INFORM(Field::of("%1%"));
  // The earlier level is put back only after the value is out; 0 means messages were already on.
  if (level != 0) MESOFF(level);
  status = 0;
}

void ADIACRET(int32_t& status) {
  auto& c = C();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  std::string value = rtrim(from(c.ints.tokenPos));
  if (value.size() > kZmlLine) value.resize(kZmlLine);
  // Only a value with a blank in it is tried as an expression; a single word becomes the reply as
  // written.
  if (value.find(' ') != std::string::npos) {
    int32_t handle = 0, type = 0;
    // Failing to translate is normal for plain text, so TBLGAG is on for this step alone and off
    // again before evaluation, whose failure is an error.
    TBLGAG(1);
    TBLTRN(Field::of(value), -1, handle, type, st);
    TBLGAG(0);
    // Text that does not translate, or translates to type 3, is kept unchanged as the reply.
    if (st != 0 || type == 3) {
      TBLCLE(handle);
    } else {
      double v = 0;
      TBLEVL(handle, std::span<const char>(), v, st);
      // Released before the status is tested, so the error return does not leave the handle
      // behind.
      TBLCLE(handle);
      if (st != 0) {
        zmlmsgC(kZmlError, "Unable to evaluate expression");
        status = -1;
        return;
      }
      if (type == 1) {
        Chars<32> text;
        CHRDBL(v, text);
        // A leading asterisk is how CHRDBL shows that the number did not fit. Returning here
        // leaves the earlier reply in place.
        if (text.view().starts_with("*")) {
          zmlmsgC(kZmlError, "Error converting floating point value");
          status = -1;
          return;
        }
        value = text.str();
      } else {
        value = v == 1.0 ? ".TRUE." : ".FALSE.";
      }
    }
  }
  iacSetReply(Field::of(value), static_cast<int32_t>(value.size()));
  status = 0;
}
