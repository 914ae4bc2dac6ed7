// &DATA blocks: the lines of the block go to a scratch file (the read loop writes them while
// the block is open) and at &END the block's command runs with that file as its standard
// input. The file is deleted however the block ends.
#include <algorithm>
#include <string>

#include "base/afile/afile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/scratchfile.h"
#include "process/ossys/ossys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
constexpr std::size_t kCommandMax = 128;

// Closes the block's unit and deletes its file; the open mark goes to 0.
void dropBlock(const char* deleteFailure) {
  auto& c = zmlcmn();
  ACLOSE(c.ints.dataUnit);
  int32_t st = 0;
  ADELET(c.text.dataFile, st);
  if (st != 0) zmlmsgC(kZmlError, deleteFailure);
  c.ints.dataDepth = 0;
  c.ints.dataUnit = 0;
}
}  // namespace

void ADDATA(int32_t& status) {
  auto& c = zmlcmn();
  auto& i = c.ints;
  zmlTrace(kTrGen, kZmlTrace, "Executing &DATA directive");
  if (i.dataDepth != 0) {
    zmlmsgC(kZmlError, "Nesting of data blocks is not allowed");
    dropBlock("Can't delete temporary &DATA file");
    status = -1;
    return;
  }
  // The command is run as typed: its quoted strings go back into the line first.
  int32_t st = 0;
  ZMLRRV(c.text.line, i.lineLength, 1, st);
  std::string line(c.text.line.data(), static_cast<std::size_t>(std::clamp(i.lineLength, 0, kZmlLine)));
  std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(i.tokenPos, 1) - 1), line.size());
  std::string command = line.substr(from);
  command.erase(0, command.find_first_not_of(' ') == std::string::npos ? command.size()
                                                                        : command.find_first_not_of(' '));
  while (!command.empty() && command.back() == ' ') command.pop_back();
  if (command.empty()) {
    ZMLUSG(dir::kData);
    status = -1;
    return;
  }
  if (command.size() > kCommandMax) {
    zmlmsgC(kZmlError, "&DATA command line too long");
    status = -1;
    return;
  }
  std::string path;
  int32_t unit = 0;
  st = gvCreateScratchFile("gavdata", ".tmp", path);
  if (st == 0) AAPPEN(unit, Field::of(path), st);
  if (st != 0) {
    if (!path.empty()) {
      int32_t d = 0;
      ADELET(Field::of(path), d);
    }
    zmlmsgC(kZmlError, "Unable to create temporary &DATA file");
    i.dataDepth = 0;
    status = -1;
    return;
  }
  c.text.dataCommand.set(command);
  c.text.dataFile.set(path);
  i.dataUnit = unit;
  ZMLDPS();
  i.blockKind = dir::kData;
  i.dataDepth = srcrec().i.srcdep;
  status = 0;
}

void ZMLDTX(int32_t mode) {
  auto& c = zmlcmn();
  // A block that a nested &DATA already abandoned leaves only its frame behind.
  if (c.ints.dataDepth == 0) return;
  if (mode == 1) {
    ACLOSE(c.ints.dataUnit);
    c.ints.dataUnit = 0;
    int32_t st = 0;
    OSEXEC(c.text.dataCommand, c.text.dataFile, st);
    if (st != 0) zmlmsgC(kZmlError, "Unable to execute &DATA block");
    int32_t d = 0;
    ADELET(c.text.dataFile, d);
    if (d != 0) zmlmsgC(kZmlError, "Unable to delete &DATA file");
    c.ints.dataDepth = 0;
    return;
  }
  zmlmsgC(kZmlError, "Aborting &DATA block");
  dropBlock("Unable to delete &DATA file");
}
