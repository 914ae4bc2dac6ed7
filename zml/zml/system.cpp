// &SYSTEM: the rest of the line runs as an operating-system command; alone it starts the
// user's shell.
#include <algorithm>
#include <string>

#include "platform/gvbase/programs.h"
#include "process/ossys/ossys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"

void ADSYST(int32_t& status) {
  auto& c = zmlcmn();
  auto& i = c.ints;
  ZMLRRV(c.text.line, i.lineLength, 1, status);
  if (status != 0) return;
  std::string line(c.text.line.data(), static_cast<std::size_t>(std::clamp(i.lineLength, 0, kZmlLine)));
  std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(i.tokenPos, 1) - 1), line.size());
  std::string rest = line.substr(from);
  if (rest.find_first_not_of(' ') == std::string::npos) {
    OPRSYS(Field::of(""));
    status = 0;
    return;
  }
  OSEXEC(Field::of(rest), Field::of(""), status);
}
