// The command runtime's layer over the Vaultix client: padded-text wrappers, database and
// layer lookups, the archive status report VXSHOW, the message switch MESSAG and the layer
// and table locks (which lock nothing while the archive's lock service is absent).
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The database's location, node and number; both texts blank and number -999 when unknown.
void VXDBLK(CText name, Text location, Text node, int32_t& number);
// The directory of an archive layer "database.library.layer" (one leading dot ignored; the
// layer is the rest, dots included): 0; -1 fewer than two dots, or a library or layer part
// that is empty, absolute or holds ".."; -2 unknown database.
int32_t vx_layer_path(const char* name, char* path, int32_t pathlen);
void VXLYPT(CText name, Text path, int32_t& status);
// exists 1 when the map library is in "LIBRARIES", else 0.
void LDEXIS(CText library, int32_t& exists);
// Whether the name is a view (never here): status 0, target blank.
void VXLYEX(CText name, Text target, int32_t& status);
// Code 1 databases, 2 libraries of a database, 3 layers of a library: a comma-separated list;
// 4 the access to a database, library or layer: "NONE", "READ" or "READ,WRITE". Status 0, -1
// when a listing fails.
void VXSHOW(const int32_t& code, CText name, Text result, int32_t& status);

// 0 silences messages (and suspends the watch file), anything else restores them; calls do
// not nest.
void MESSAG(const int32_t& flag);
void messagC(int32_t flag);
// MESSAG's state back to its start (tests).
void vxlibReset();

// Locks of archive layers and tables: channel 1 nothing locked, 2 or more one more than the
// archive's lock number, 0 the library's lock could not be opened. Access codes other than 1
// and 2 and channels of 0 or less are FATAL.
void LOCK_LAYER(CText layer, const int32_t& access, const int32_t& unused, int32_t& channel, int32_t& status);
void UNLOCK_LAYER(const int32_t& channel);
void LOCK_TABLO(CText table, const int32_t& access, const int32_t& unused, int32_t& channel, int32_t& status);
void UNLOCK_TABLO(const int32_t& channel);
int32_t lock_layerC(const char* layer, int32_t access, int32_t unused);
int32_t lock_tabloC(const char* table, int32_t access, int32_t unused);
void unlock_layerC(int32_t channel);
void unlock_tabloC(int32_t channel);
// Registration with the archive is not available: -1.
int32_t vxaddC(const char* a, const char* b, int32_t i, int32_t j, double x, double y, int32_t k);

// The archive's lock operations: empty here, they set none of their outputs.
void VXLKOP(CText database, int32_t& status);
void VXLKCL(CText name, int32_t& status);
void VXLKON(CText database, const int32_t& mode, CText library, CText layer, int32_t& lock, int32_t& status);
void VXLKOF(const int32_t& lock, int32_t& status);
void VXLKIN(const int32_t& lock, Text database, int32_t& mode, Text library, Text layer, int32_t& status);
void VXLKPT(CText library, Text dir, int32_t& status);
void VXLKLB(CText layer, Text text, int32_t& status);

// Padded-text wrappers of the client's stubs (texts handed back upper-cased unless empty or
// beginning with a blank); the status is the stub's result.
void VXSTBA(CText t, const int32_t& a, CText t1, CText t2, CText t3, const int32_t& b, int32_t& status);
void VXSTBB(CText t, int32_t& status);
void VXSTBC(CText t, int32_t& status);
void VXSTBD(CText t, const int32_t& a, CText t1, CText t2, Text out, const int32_t& b, int32_t& status);
void VXSTBE(CText t, const int32_t& a, const int32_t& b, int32_t& status);
void VXSTBF(const int32_t& a, const int32_t& b, Text out, int32_t& status);
void VXSTBG(int32_t& status);
void VXSTBH(CText t, int32_t& status);
void VXSTBI(CText t, const int32_t& a, int32_t& status);
void VXSTBJ(int32_t& status);
void VXSTBK(CText t, const int32_t& value, Text o1, Text o2, Text o3, int32_t& valueOut, int32_t& status);
void VXSTBL(CText t1, CText t2, CText t3, const int32_t& a, Text out, int32_t& status);
void VXSTBM(const int32_t& a);
void VXVWTG(CText t, const int32_t& a, const int32_t& b, int32_t& p1, int32_t& p2, Text out,
            const int32_t& c, int32_t& status);
