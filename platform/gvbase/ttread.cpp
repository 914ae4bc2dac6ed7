// The interpreter's terminal reads go through the one terminal reader of the base library, so
// that scripted tests and the real terminal behave alike.
#include "platform/gvbase/ttread.h"

#include <algorithm>
#include <string>

#include "platform/gvbase/lines.h"

void PRMZML(CText text, int32_t length) {
  gvSetShownPrompt(text, length > 0 ? length : -1);
}

void TTREAD(Text line, int32_t& length, int32_t& status) {
  gvTerminalRead(line, status);
  length = status == 0 ? static_cast<int32_t>(Field::len(line)) : 0;
}

void TTRSIL(Text line, int32_t& length, int32_t& status) {
  gvTerminalReadHidden(line, status);
  length = status == 0 ? static_cast<int32_t>(Field::len(line)) : 0;
}

void TT1IN(Text key, int32_t& length, int32_t& status) {
  std::string k;
  gvTerminalKey(k, status);
  Field::set(key, k);
  length = status == 0 ? static_cast<int32_t>(std::min(k.size(), key.size())) : 0;
}
