// The four menu stores travel between commands in the screen-menu section of the ZML
// environment: each as its channel block, its stored set and its in-use set.
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/messages.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/envxfer.h"

namespace {
void send(MenuStore& s, int32_t length) {
  MEMSND(s.channel, s.highest, length);
  BITSND(s.stored);
  BITSND(s.inUse);
  s.current = 0;
}
void receive(MenuStore& s, int32_t length) {
  if (s.channel == 0) MNINI(length, s);
  int32_t n = 0;
  MEMRCV(s.channel, n, length);
  s.highest = n;
  BITRCV(s.stored);
  BITRCV(s.inUse);
  s.current = 0;
  // A stored or used record must be one of those received.
  for (int32_t set : {s.stored, s.inUse}) {
    if (BITLEN(set) > n && BITNXT(set, n) != 0) {
      mesrtnC("SMGRCV");
      FATAL(Field::of("End of SFILE (SMGRCV)"));
    }
  }
}
}  // namespace

void PDSND() { send(pdmenu().store, 2228); }
void MXSND() { send(mxmenu().store, 1003); }
void KYSND() { send(kymenu().store, 677); }
void FMSND() { send(fmstore().store, 8651); }
void PDRCV() { receive(pdmenu().store, 2228); }
void MXRCV() { receive(mxmenu().store, 1003); }
void KYRCV() { receive(kymenu().store, 677); }
void FMRCV() { receive(fmstore().store, 8651); }
