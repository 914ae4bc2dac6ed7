#include "zml/smgsys/menukey.h"

#include "platform/gvbase/messages.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"

// The key is kept by the windowed layer in both display classes.
void SMGMKY(const int32_t& code, Text key) {
  int32_t c = smgcmn().dclass;
  if (c != 1 && c != 2) {
    mesrtnC("SMGMKY");
    MESINT(c);
    FATAL(Field::of("Invalid DCLASS %1%"));
  }
  SM2MKY(code, key);
}
