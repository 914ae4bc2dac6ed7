// Display class, the screen-menu start and end, and the menu-id entries dispatched by class.
#include "zml/smgsys/smgsys.h"

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "zml/fmmenu/fmread.h"
#include "zml/kymenu/kymenu.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/menusy/menusy.h"
#include "zml/mxmenu/mxmenu.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/sm2sys/sm2frm.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/dclass.h"
#include "zml/smgsys/menulayer.h"
#include "zml/zml/sources.h"
#include "zml/zml/zmlmsg.h"

// The single shared record is built on first use, so static initialisers in other files can reach
// it safely early. Entries read the class from it at the time of the call, so a change applies
// from the next call on.
SmgCommon& smgcmn() {
  static SmgCommon s;
  return s;
}
namespace {
void smgcmnReset() { smgcmn().reset(); }
GAV_REGISTER_RESET("smgcmn", smgcmnReset);

bool keyId(int32_t id) { return id >= kKyOffset && id <= kKyOffset + 999999; }

// The kind's in-use bit by id range (code 1 set, -1 clear, 0 query).
int32_t used(int32_t code, int32_t id) {
  // An id outside the four ranges leaves this 0 and so counts as not in use.
  int32_t r = 0;
  if (id >= kPdOffset && id <= 1999999) PDUSED(code, id, r);
  else if (id >= kMxOffset && id <= 3999999) MXUSED(code, id, r);
  else if (keyId(id)) KYUSED(code, id, r);
  else if (id >= kFmOffset && id <= 7999999) FMUSED(code, id, r);
  return r;
}

// A form is read and then laid out for the display class before it is stored.
void readForm(int32_t unit, int32_t& status) {
  FMREAD(unit, status);
  if (status == 0) FMRDCL(smgcmn().dclass, status);
}

// A refused unit is closed here whether plain or encoded, since encoded units are negative and
// only 0 means none. The caller only has to return.
void notScreen(CText file, int32_t unit, int32_t& status) {
  MESCHR(file);
  NONFTL(Field::of("menu file %1% does not contain a screen menu"));
  status = -4;
  if (unit != 0) MNCLOS(unit);
}
}  // namespace

void SMGBD() { smgcmn().terminal.set(""); }

void SMGINI() {
  smgcmn().dclass = 1;
  SM2INI();
  PDINI();
  MXINI();
  KYINI();
  FMINI();
}

void SMGEND() {
  int32_t c = smgcmn().dclass;
  ZMLGCL(c);
  PDQIT();
  MXQIT();
  KYQIT();
  FMQIT();
}

namespace {
// Loads a stored menu into its working copy, first copying it when it is in use elsewhere.
void takeStored(int32_t& id, CText file, CText owner) {
  // The bit is read before anything is loaded, because the last step sets it. When a copy is made,
  // id becomes the copy's, so the load and the mark apply to the copy and the menu already in use
  // keeps its record.
  bool inUse = used(0, id) == 1;
  if (id < kMxOffset) {
    if (inUse) PDCOPY(file, owner, id);
    PDLOAD(id);
  } else if (id < kKyOffset) {
    if (inUse) MXCOPY(file, owner, id);
    MXLOAD(id);
  } else if (id < kFmOffset) {
    if (inUse) KYCOPY(file, owner, id);
    KYLOAD(id);
  } else {
    if (inUse) FMCOPY(file, owner, id);
    FMLOAD(id);
  }
  used(1, id);
}
}  // namespace

// Looks for the file among the stored menus, and only reads and stores it when it is not there.
// Either way the menu ends up marked as in use before it is opened on the display. The early error
// returns leave menuid as it was.
void smgMenuInit(int32_t& menuid, CText file, CText owner, int32_t& type, int32_t unit, int32_t& status) {
  int32_t given = type;
  // Types 0 to 4 and 7 to 9 pass, where 0 means that the kind is still to be found.
  if (given < 0 || given == 5 || given == 6 || given > 9) {
    mesrtnC("SMGMNI");
    MESINT(given);
    FATAL(Field::of("Invalid TYPE %1%"));
  }
  status = 0;
  CText owner16 = owner.first(std::min<std::size_t>(owner.size(), 16));
  int32_t work = given, id = 0;
  MNQ(file, work, id);
  bool found = id != 0;
  if (found) {
    if (given == 0) type = work;
    work = given == 0 ? work : given;
    // The stored menu makes the caller's open unit unnecessary, so it is closed here and the
    // caller must not use it again.
    if (unit != 0) MNCLOS(unit);
  } else {
    int32_t u = unit;
    if (u != 0) {
      // An encoded unit still holds its header line; a plain one stands after it.
      if (u < 0) {
        // The header of an encoded unit is skipped, not examined, so the kind must come from the
        // caller; type 0 is refused with -4.
        if (!((given >= 1 && given <= 4) || given >= 7)) return notScreen(file, u, status);
        Chars<512> skip;
        int32_t counter = 0, error = 0, eof = 0;
        MNREAD(u, counter, error, eof, skip);
      }
    } else {
      int32_t st = 0;
      MNOPEN(file, u, st);
      if (st != 0) {
        status = -1;
        return;
      }
      int32_t header = 0;
      MNVLID(u, file, given, header);
      // A refused header has been reported and its file closed.
      if (header < 0) {
        status = header;
        return;
      }
      // The first lookup had no kind to go by. Now that the header has given one, the store is
      // asked again, and a hit saves reading the file. The kind stays in work, and the caller's
      // type remains 0.
      if (given == 0) {
        work = header;
        MNQ(file, work, id);
        found = id != 0;
        if (found) MNCLOS(u);
      }
    }
    if (!found) {
      int32_t rs = 0;
      // Each kind has its own reader and store, and nothing is stored unless the read gave 0.
      // Kinds 1, 2, 8 and 9 share one reader, which is told the kind.
      switch (work) {
        case 1: case 2: case 8: case 9:
          PDREAD(u, work, rs);
          if (rs == 0) PDSTOR(file, owner16, id);
          break;
        case 3:
          MXREAD(u, rs);
          if (rs == 0) MXSTOR(file, owner16, id);
          break;
        case 4:
          KYREAD(u, rs);
          if (rs == 0) KYSTOR(file, owner16, id);
          break;
        case 7:
          readForm(u, rs);
          if (rs == 0) FMSTOR(file, owner16, id);
          break;
        default:
          return notScreen(file, u, status);
      }
      if (rs != 0) {
        SMGMCL(id);
        status = rs;
        return;
      }
      used(1, id);
    }
  }
  if (found) takeStored(id, file, owner16);
  menuid = id;
  int32_t c = smgcmn().dclass;
  // Key menus are opened in both classes. In class 1 any other menu is stored and marked but not
  // shown, and the call still succeeds.
  if (c == 2 || work == 4) {
    int32_t st = 0;
    SM2MNI(id, work, sm2cmn().title.span(), st);
  } else if (c != 1) {
    smgBadClass("SMGMNI");
  }
}

void SMGMNI(int32_t& menuid, CText file, CText owner, int32_t& type, const int32_t& unit, const int32_t&,
            int32_t& status) {
  menuLayer().mni(menuid, file, owner, type, unit, status);
}

void smgMenuEnd(int32_t menuid, int32_t option) {
  bool key = keyId(menuid);
  int32_t c = smgcmn().dclass;
  if (!key && c != 1 && c != 2) smgBadClass("SMGMNE");
  // The menu is taken off the display before its in-use bit is cleared. Once the bit is clear, the
  // next request for the same file can take the stored menu without making a copy.
  if (c == 2 || key) SM2MNE(menuid, option);
  used(-1, menuid);
}
void SMGMNE(const int32_t& menuid, const int32_t& option) { menuLayer().mne(menuid, option); }

void smgMenuAttributes(const int32_t* position, const int32_t* size, CText title) {
  if (smgWindowed("SMGMNA")) SM2MNA(position, size, title);
}
void SMGMNA(const int32_t* position, const int32_t* size, CText title) { menuLayer().mna(position, size, title); }

bool SMGQON(const int32_t& menuid) {
  // Key ids are answered before the class is looked at, so an invalid class does not stop the
  // command for them.
  if (keyId(menuid)) return SM2QON(menuid);
  return smgWindowed("SMGQON") ? SM2QON(menuid) : false;
}

void SMGSYN(const int32_t& menuid) {
  if (smgWindowed("SMGSYN")) SM2SYN(menuid);
}

void smgMenuWait(int32_t count, const int32_t* ids, int32_t& picked, Text line, int32_t& length, int32_t& status) {
  // Only the first id decides whether the list counts as key menus. The count is tested first, so
  // an empty list never reads ids[0] and goes by the class alone.
  if ((count >= 1 && keyId(ids[0])) || smgWindowed("SMGMNG")) SM2MNG(count, ids, picked, line, length, status);
}
void SMGMNG(const int32_t& count, const int32_t* ids, int32_t& picked, Text line, int32_t& length,
            int32_t& status) {
  menuLayer().mng(count, ids, picked, line, length, status);
}

void SMGLOC(int32_t& code, int32_t& x, int32_t& y, int32_t& status) {
  if (smgWindowed("SMGLOC")) SM2LOC(code, x, y, status);
}

void SMGMCL(const int32_t& menuid) { SM2MCL(menuid); }

void VALSMC(Text result, const int32_t& code) {
  if (code != 1) {
    mesrtnC("VALSMC");
    FATAL(Field::of("Invalid CODE"));
  }
  Field::set(result, smgcmn().terminal.view());
}

// Messages show in windows in display class 2.
const bool kWindowQuery = (gvSetMessageWindowQuery([] { return smgcmn().dclass == 2; }), true);

// A yes/no question in a window. The question form is built in the shared form working copy:
// the record of the menu that is the current source is saved first and loaded back after.

void SMGQRY(CText question, int32_t qlen, CText deflt, int32_t dlen, Text answer, int32_t& length, int32_t& status) {
  // The save has to come before the question form is built and loaded, since both use the shared
  // working copy, and the restore has to wait until the form has been answered and freed.
  SRCMSV();
  int32_t id = 0, d = dlen;
  FMQRY(question, qlen, deflt, d, id);
  FMLOAD(id);
  const int32_t query = 2;
  SM2FRM(query, id, answer, length);
  // FMFREE takes the record number within the form store, not the menu id: an id of kFmOffset + 5
  // frees record 5.
  FMFREE(id - kFmOffset);
  SRCMRS();
  status = 0;
}
