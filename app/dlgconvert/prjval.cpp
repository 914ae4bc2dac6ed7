// The projection check: the coverage's projection file (or the INPUT and OUTPUT sections of a
// definition) parsed by the projection parser, read through the command's line reader.
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/messages.h"
#include "project/projectsys/projectsys.h"

namespace {
enum : int32_t { kSystem = 900, kSkip = 2003, kInput = 3010, kOutput = 3011, kEnd = 8001 };

struct Parsed {
  double xshift = 0, yshift = 0;
  int32_t projection = 0, zone = 0, units = 0, datum = 0;
  std::array<double, 15> params{};
};

int32_t parse(Parsed& p) {

  int32_t flip = 0, quadrant = 0, zunits = 0, spheroid = 0, densify = 0, generalize = 0;
  double unitsFactor = 0, zunitsFactor = 0, densifyDist = 0, generalizeDist = 0;
  Chars<40> zunitsName;
  Chars<80> format;
  int32_t mode = 0, status = 0;
  PRJPRS(flip, p.xshift, p.yshift, quadrant, p.projection, p.zone, p.units, unitsFactor, zunits,
         zunitsFactor, zunitsName, spheroid, p.params, format, densify, densifyDist, generalize,
         generalizeDist, mode, p.datum, status);
  return status;
}

// A datum named from the datums file comes back as -8888; two of them have DLG codes.
void refineDatum(int32_t& datum) {
  if (datum != -8888) return;
  std::string_view name = prjcmn().datumName.view();
  if (name == "PUR") datum = 3;
  if (name == "GUA") datum = 6;
}
}  // namespace

void PRJVAL(CText file, int32_t& refsys, int32_t& zone, int32_t& units, std::span<double> params,
            double& xshift, double& yshift, int32_t& hdatum, int32_t& status) {
  RDLOPN(file, Field::of("END"), status);
  if (status != 0) {
    status = -1;
    return;
  }
  xshift = yshift = 0;
  hdatum = 0;
  bool inputDefined = false;
  auto keepInput = [&](const Parsed& p) {
    xshift = p.xshift;
    yshift = p.yshift;
    refsys = p.projection;
    zone = p.zone;
    units = p.units;
    for (std::size_t i = 0; i < 15 && i < params.size(); ++i) params[i] = p.params[i];
  };
  // Each pass takes one token; a used-up line sends the next peek to a new line, and a file
  // that cannot be read ends the loop (its end reads as END).
  bool newLine = true;
  for (;;) {
    int32_t kind = 0, st = 0;
    PRSPEK(newLine ? 0 : 1, kind, st);
    newLine = false;
    if (kind == kTokReadFailed || st == kPrsReadFailed) break;
    if (st != 0) {
      DLGFLC();
      newLine = true;
      continue;
    }
    if (kind == kEnd) break;
    if (kind == kSystem) {
      DLGFLC();
      Chars<160> rest;
      int32_t len = 0, maxlen = 160;
      PRSRST(1, rest, maxlen, len, st);
      newLine = true;
      continue;
    }
    if (kind == kSkip || kind == kTokEndOfLine) {
      DLGFLC();
      newLine = kind == kTokEndOfLine;
      continue;
    }
    Parsed p;
    newLine = true;
    if (kind == kInput) {
      DLGFLC();
      if (parse(p) == 0) {
        keepInput(p);
        inputDefined = true;
      } else {
        NONFTL(Field::of("Errors reading the input projection definition."));
      }
      continue;
    }
    if (kind == kOutput) {
      DLGFLC();
      if (parse(p) == 0) {
        hdatum = p.datum;
        refineDatum(hdatum);
      } else {
        NONFTL(Field::of("Errors reading the output projection definition."));
      }
      continue;
    }
    // An ordinary projection file: the line goes back to the parser as it stands.
    Chars<160> rest;
    int32_t len = 0, maxlen = 160;
    PRSRST(1, rest, maxlen, len, st);
    LINPUT(rest, len);
    if (parse(p) == 0) {
      keepInput(p);
      hdatum = p.datum;
      refineDatum(hdatum);
      inputDefined = true;
    } else {
      NONFTL(Field::of("Errors reading the input projection definition."));
    }
  }
  DLGFLC();
  status = 0;
  if (!inputDefined) {
    NONFTL(Field::of("The input projection has not been defined."));
    status = -1;
  }
  RDLCLS();
}
