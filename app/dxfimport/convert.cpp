// The conversion driver: start, layer prompt, tables, the section loop up to ENTITIES, the
// entity loop and the end with BND, tics and the report. A drawing that is damaged or cut short
// fails the command and leaves no coverage, so a partial conversion never reads as complete.
#include <cstdio>
#include <string>

#include "app/dxfimport/dxfimport.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

DxfConversion DXFCNV;

void DxfConversion::reset() { *this = DxfConversion{}; }

namespace {

bool is(std::string_view v, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (v == n) return true;
  return false;
}

// How the reading of the drawing ended.
enum class Ending { EndSec, EndOfFile, Damaged };

struct Run {
  int32_t channel = 0;
  bool binary = false;
  bool sawEofGroup = false;  // the drawing's closing "EOF" group was read
  bool inEntities = false;
  std::string why;           // the line saying what is wrong with a damaged drawing
};

void readGroup(Run& run, int32_t& code, int32_t& status) {
  int32_t ivalue = 0;
  double real = 0;
  DXREAD(run.channel, code, DXFENT.group, real, ivalue, 255, status);
}

// Section loop: up to the first entity of the ENTITIES section. true when it was reached.
bool sectionLoop(Run& run, int32_t& status) {
  int32_t code = 0;
  readGroup(run, code, status);
  for (;;) {
    if (status < 0) return false;
    // A $DWGCODEPAGE group needs no handling here: this system installs no code-page table,
    // so the drawing's code page (the group after it) is skipped like every group not code 0.
    std::string value = DXFENT.group.str();
    if (code != 0) {
      readGroup(run, code, status);
      continue;
    }
    if (value == "EOF") run.sawEofGroup = true;
    if (is(value, {"LAYER", "LAYERS"})) {
      DXFRD(run.channel, status);
      // The entry itself is in the record now; the group after it is examined again.
      int32_t number = -1;
      Chars<31> name;
      name.set(DXFENT.name.view().substr(0, 31));
      CHRFCS(name);
      DXFLYR(name, number);
      if (number > 0) {
        DXFLYT.color[static_cast<std::size_t>(number)] = DXFENT.color;
        DXFLYT.ltype[static_cast<std::size_t>(number)] = DXFENT.ltype;
      }
      code = 0;
      continue;
    }
    if (!is(value, {"SECTION", "SECTIONS"})) {
      readGroup(run, code, status);
      continue;
    }
    readGroup(run, code, status);
    if (status < 0) return false;
    value = DXFENT.group.str();
    if (is(value, {"BLOCKS", "BLOCK"}) && DXFLYT.blocksUsed) {
      DXFBLK(run.channel);
      status = 0;
      value = DXFENT.group.str();
      if (value.empty()) {
        readGroup(run, code, status);  // the store met the end of the file
        continue;
      }
    }
    if (is(value, {"ENTITIES", "ENTITY"})) {
      DXFRD(run.channel, status);
      return status >= 0;
    }
    readGroup(run, code, status);
  }
}

// Entity loop: dispatch on the current group value until ENDSEC or a failed read.
Ending entityLoop(Run& run) {
  run.inEntities = true;
  int32_t status = 0;
  DxfConversion& c = DXFCNV;
  for (;;) {
    std::string_view v = DXFENT.group.view();  // not used once a handler has run
    if (is(v, {"ENDSEC", "ENDSECS"}) && c.level == 1) {
      run.inEntities = false;
      return Ending::EndSec;
    }
    int32_t source = dxfSource();
    if (is(v, {"POINT", "POINTS"})) {
      DXFPNT(status);
    } else if (is(v, {"TEXT", "TEXTS"})) {
      DXFTXT(status);
    } else if (is(v, {"ATTRIB", "ATTRIBS", "ATTDEF", "ATTDEFS"})) {
      DXFATR(status);
    } else if (is(v, {"LINE", "LINES", "3DLINE", "3DLINES"})) {
      DXFLIN(status);
    } else if (is(v, {"TRACE", "TRACES", "SOLID", "SOLIDS", "3DFACE", "3DFACES"})) {
      DXFFAC(status);
    } else if (is(v, {"CIRCLE", "CIRCLES", "ARC", "ARCS"})) {
      DXFCIR(status);
    } else if (is(v, {"POLYLINE", "POLYLINES"})) {
      DXFPLY(source, c.arcs, c.arcId, status);
    } else if (is(v, {"INSERT", "INSERTS"})) {
      DXFINT(status);
    } else if (is(v, {"SHAPE", "SHAPES"})) {
      DXFSHP(status);
    } else if (is(v, {"ENDBLK", "ENDBLKS"}) && c.level > 1) {
      dxfEndBlock();
      status = 0;
    } else if (is(v, {"SEQEND", "SEQENDS"})) {
      c.insertNumber = 0;
      DXFRD(source, status);
    } else if (is(v, {"DIMENSION", "DIMENSIONS"})) {
      c.insertNumber = 0;
      ++c.dimensions;
      DXFRD(source, status);
    } else {
      // Also an ENDBLK or ENDSEC met inside a replayed block's level structure that does not
      // belong there: it is passed over like any entity this command does not convert.
      c.insertNumber = 0;
      MESCHR(DXFENT.group);
      WARN("Unrecognized group %1%");
      DXFRD(source, status);
    }
    if (status < 0) {
      // A failure inside a replayed block is the block store's, not the file's.
      return dxfault(run.channel) == kDxEnd && c.level == 1 ? Ending::EndOfFile
                                                             : Ending::Damaged;
    }
  }
}

// The coverage's full path, relative names taken from the current directory: a workspace
// change at the layer prompt must not move where its features and tables go. A path too long
// for the coverage and TABLO name fields keeps the name as given.
Chars<128> heldCover(CText cover) {
  std::string path = gvExpandName(Field::view(cover), 0);
  if (path.empty() || path.size() + 6 > 128) return Chars<128>(Field::view(cover));
  return Chars<128>(path);
}

void report(const char* format, int32_t value) {
  char line[80];
  std::snprintf(line, sizeof line, format, value);
  INFORM(Field::of(line));
}

// The coverage this run made: the failure path (a signal, a fatal message met on the way, a
// table that cannot be written at the end) removes it with its tables.
Chars<128> g_made;
void undoCoverage() {
  if (g_made.len() == 0) return;
  Chars<128> cover = g_made;
  g_made = Chars<128>();
  COVCLS(cover);
  dxfTablesClose(cover, true, true);
  int32_t st = 0;
  CDELET(cover, st);
}

// cover is the coverage as held (its full path); shown is the name as typed, for messages.
// prompt: the layer prompt's status (0 accepted, -1 declined, -2 end of input, -3 an empty list
// accepted).
void finish(CText file, CText shown, CText cover, const Run& run, bool damaged, int32_t prompt) {
  DxfConversion& c = DXFCNV;
  DXCLOS(run.channel);
  COVCLS(cover);
  dxfBlocksClose();
  dxfLayersClose();
  if (damaged) {
    g_made = Chars<128>();
    // Nothing of a damaged drawing is kept: the coverage would read as a complete conversion.
    dxfTablesClose(cover, true, true);
    int32_t st = 0;
    CDELET(cover, st);
    MESCHR(shown);
    MESCHR(Field::of(run.why));
    ERROR("Conversion failed; coverage %1% was not created./&%2%");
  }
  if (c.dimensions > 0) {
    MESINT(c.dimensions);
    INFORM("%1% Dimension entities skipped...");
  }
  if (c.zeroLength > 0) {
    MESINT(c.zeroLength);
    INFORM("%1% arcs not written out due to zero length...");
  }
  if (c.unlayered > 0) {
    MESINT(c.unlayered);
    WARN("%1% entities not converted: their layers could not be registered (at most 999)...");
  }
  if (c.arcs == 0) INFORM("No arcs, killing ACODE...");
  if (c.labels == 0) INFORM("No labels, killing XCODE...");
  dxfTablesClose(cover, c.arcs == 0, c.labels == 0);
  if (c.arcs == 0 && c.annos == 0 && c.labels == 0) {
    NONFTL("No features, killing coverage...");
    g_made = Chars<128>();
    int32_t st = 0;
    CDELET(cover, st);
    // A run that made nothing has failed: a script must not go on as if the coverage stood.
    if (prompt == -2) ERROR("End of input at the layer prompt; nothing was converted.");
    if (prompt == -1) {
      MESCHR(shown);
      ERROR("The layer list was declined; coverage %1% was not created.");
    }
    MESCHR(file);
    MESCHR(shown);
    ERROR("No entity of %1% converts on the layers and options entered; coverage %2% was not created.");
  }
  int32_t st = 0;
  BOXSET(cover, c.box, st);
  if (st != 0) {
    MESCHR(shown);
    FATAL("Unable to set the BND for %1%.");
  }
  int32_t tic = 0;
  TICOPN(tic, cover, 2, 1, st);
  if (st != 0) {
    MESCHR(shown);
    FATAL("Unable to create TICS for %1%");
  }
  const auto& b = c.box;
  if (b[0] <= b[2] && b[1] <= b[3]) {
    const double tx[4] = {b[2], b[0], b[0], b[2]};
    const double ty[4] = {b[1], b[1], b[3], b[3]};
    for (int32_t id = 1; id <= 4; ++id) {
      TICWT(tic, id, tx[id - 1], ty[id - 1], st);
      if (st != 0) {
        MESCHR(shown);
        FATAL("Error occured writing to TIC file for coverage %1%");
      }
    }
  }
  TICCLS(tic);
  INFORM("Externalling BND and TIC...");
  EXTCOV(cover, 4, st);
  INFORM(" ");
  report(" %10d Arcs written.", c.arcs);
  report(" %10d Labels written.", c.labels);
  report(" %10d Annotations written.", c.annos - c.blankAnnos);
  report(" %10d Annotation levels.", c.annoLevels);
}

}  // namespace

int32_t dxfSource() {
  const DxfConversion& c = DXFCNV;
  return c.levels[static_cast<std::size_t>(c.level)].source;
}

void DXFCOV(CText file, CText cover, const int32_t& textWidth, const int32_t& attribWidth) {
  MESRTN("DXFCOV");
  // An XCODE row is encoded in a 4096-byte buffer and its other items take 84 bytes. A width
  // the table cannot hold would drop the item, or leave it blank, on every row without a word.
  constexpr int32_t kMaxTextWidths = 4096 - 84;
  if (textWidth < 0 || attribWidth < 0 ||
      static_cast<int64_t>(textWidth) + attribWidth > kMaxTextWidths) {
    MESINT(kMaxTextWidths);
    ERROR("The widths of DXF-TEXT and DXF-ATTRIB must be 0 or more and at most %1% together.");
  }
  int32_t release = 0, binary = 0, crflag = 0, st = 0;
  DXEXIS(file, release, binary, crflag, st);
  if (st != 0) {
    // A file of a few bytes did open: it is damaged or no drawing, as a longer one would be.
    if (std::string why = dxtooshort(file); !why.empty()) {
      MESCHR(Field::of(why));
      ERROR("%1%");
    }
    MESCHR(file);
    MESCHR(Field::of(dxrefusal(file)));
    FATAL("Error opening %1%/&%2%");
  }
  if (binary && release == 13) {
    // Nothing can be converted from it: the command fails rather than ending as if it had.
    ERROR("Release 13 binary DXF files are not supported.");
  }
  DxfConversion& c = DXFCNV;
  c.reset();
  Run run;
  run.binary = binary != 0;
  DXOPEN(run.channel, file, st);
  if (st != 0) {
    MESCHR(file);
    MESCHR(Field::of(gvOpenFailure(Field::view(file))));
    FATAL("Could not open %1%/&%2%");
  }
  c.level = 1;
  c.levels[1] = DxfLevel{};
  c.levels[1].source = run.channel;
  const Chars<128> held = heldCover(cover);
  // An existing coverage is never written into: the end of a conversion may delete it.
  int32_t exists = 0;
  CEXIST(held, exists);
  if (!exists) COVCRE(held, st);
  if (exists || st != 0) {
    DXCLOS(run.channel);
    std::string why = gvCoverageCreateFailure(cover);
    MESCHR(cover);
    MESCHR(Field::of(why));
    FATAL(Field::of(why.empty() ? "Unable to create coverage %1%." : "Unable to create coverage %1%./&%2%."));
  }
  g_made = held;
  gvOnFailure(&undoCoverage);
  COVCLA(held, Field::of("DXF"));
  BOXEMP(c.box);
  DXMINI();
  DXFLYT.reset();
  DXFENT.reset();  // layers named at the prompt take the colour of no entity
  int32_t prompt = 0;
  DXFLAY(prompt);
  INFORM(" ");
  if (prompt != 0) {
    finish(file, cover, held, run, false, prompt);
    return;
  }
  MESCHR(file);
  INFORM("Processing %1% ...");
  CREIFT(held, st);
  DXFATT(held, textWidth, attribWidth, st);
  if (st != 0) {
    // A coverage without its attribute tables would read as a complete conversion.
    Chars<128> tdir;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(held, tdir, user, prefix);
    DXCLOS(run.channel);
    MESCHR(cover);
    MESCHR(Field::of(gvTableCreateFailure(tdir.view())));
    ERROR("Conversion failed; coverage %1% was not created./&Its attribute table cannot be created: %2%.");
  }

  Ending ending = Ending::EndOfFile;
  if (sectionLoop(run, st)) ending = entityLoop(run);
  if (ending != Ending::EndSec) {
    MESCHR(file);
    NONFTL("EOF encountered on %1%");
    run.why = dxdamage(file, run.channel, run.inEntities, run.sawEofGroup);
    if (ending == Ending::Damaged && run.why.empty())
      run.why = "The DXF file " + std::string(Field::view(file)) + " is damaged: a block could not be replayed.";
  }
  finish(file, cover, held, run, !run.why.empty(), 0);
}
