// The four menu stores travel between commands in the screen-menu section of the ZML
// environment: each as its channel block, its stored set and its in-use set.
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/messages.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/envxfer.h"

void MNSND(MenuStore& s, int32_t length) {
  MEMSND(s.channel, s.highest, length);
  BITSND(s.stored);
  BITSND(s.inUse);
  s.current = 0;
}
void MNRCV(MenuStore& s, int32_t length) {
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

void PDSND() { MNSND(pdmenu().store, 2228); }
void MXSND() { MNSND(mxmenu().store, 1003); }
void KYSND() { MNSND(kymenu().store, 677); }
void FMSND() { MNSND(fmstore().store, 8651); }
void PDRCV() { MNRCV(pdmenu().store, 2228); }
void MXRCV() { MNRCV(mxmenu().store, 1003); }
void KYRCV() { MNRCV(kymenu().store, 677); }
void FMRCV() { MNRCV(fmstore().store, 8651); }
