#include "zml/smgsys/menukey.h"

#include "platform/gvbase/resets.h"

namespace {
char& menuKey() {
  static char k = ' ';
  return k;
}
void keyReset() { menuKey() = ' '; }
GAV_REGISTER_RESET("menu key", keyReset);
}  // namespace

void SMGMKY(const int32_t& code, Text key) {
  if (code == 1) {
    menuKey() = key.empty() ? ' ' : key[0];
    return;
  }
  Field::set(key, std::string_view(&menuKey(), 1));
}
