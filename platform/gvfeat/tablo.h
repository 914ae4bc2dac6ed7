// TABLO tables of the feature library. A workspace's TABLO directory ("tablo") holds the
// directory file "gav.dir" of 380-byte records and one data file per table ("gav0007.dat"; the
// PRE-7.0 names "gavdr9", "gav007dat" where the directory uses them or the 8.3 switch is off).
// Records are fixed-length and numbered from 1; a put at count + 1 appends.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// Item type codes.
constexpr int32_t kTblDate = 1, kTblChar = 2, kTblInt = 3, kTblNum = 4, kTblBin = 5, kTblFloat = 6;

// An item description as TBLEXI gives it: start column (from 1), storage width, type code,
// decimals, output width; code as TBLEX2 gives it (0 absent, 1 an item, 2 a redefined item).
struct TblItem {
  int32_t start = 0, width = 0, type = 0, decimals = 0, outWidth = 0, code = 0;
};
// One item definition as the item file lists it (TBLFTI, IRDITM, gvdump).
struct TblItemDef {
  std::string name, alt1, alt2;
  int32_t type = 0, width = 0, outWidth = 0, decimals = -1, start = 0, redefined = 0;
};

// Names. TBLGAV: the coverage's TABLO directory (128), user (8) and table-name prefix (32).
void TBLGAV(CText cov, Text dir, Text user, Text prefix);
// The name of a standard table of a prefix: 1 and 3 ".PAT", 2 ".AAT", 4 ".NAT", 5 ".TIC",
// 10 ".BND", 11 ".ADD"; other codes give the prefix alone.
void TBLNAM(CText prefix, const int32_t& code, Text name);
// The attribute table of a feature class and subclass: 1 and 3 PAT, 2 AAT, 4 NAT, 5 TIC,
// 6 TAT+sub, 7 SEC+sub, 8 RAT+sub, 11 PAT+sub, 10 BND; 102 and 103 ".PFF" and ".CNT".
void TBLCOV(CText prefix, const int32_t& cls, CText sub, Text name);
// Splits a TABLO path ("dir!user!table", "dir!table", "dir/table" or "table") into its parts.
void TBLPTH(CText path, Text dir, Text user, Text table, int32_t& status);

// Tables. TBLDEF: 0; -1 the table exists; -2 failed. A template handle above 0 gives its items.
void TBLDEF(CText name, CText dir, CText user, const int32_t& tmpl, int32_t& h, int32_t& status);
// Adds an item: redef 1 overlays earlier columns at start; otherwise start 0 places it after the
// last item. 0; -1 duplicate name; -2 bad type or width; -3 table not writable or bad handle.
void TBLADI(const int32_t& h, const int32_t& redef, CText name, CText alt1, CText alt2,
            const int32_t& type, const int32_t& width, const int32_t& outWidth,
            const int32_t& decimals, const int32_t& f1, const int32_t& f2, const int32_t& f3,
            const int32_t& f4, const int32_t& f5, const int32_t& f6, const int32_t& start,
            int32_t& status);
// Opens a table, mode 1 read, 2 read and write: 0; -1 no such table; -2 damaged; -3 no handle.
void TBLOPN(CText name, CText dir, CText user, const int32_t& mode, int32_t& h, int32_t& count,
            int32_t& reclen, int32_t& status);
// Writes a changed table back and frees the handle.
void TBLCLS(const int32_t& h);
// Closes every open table (the end of TABLO access).
void TBLEND();
// Record reads and writes: 0; -1 bad handle, read-only or buffer too short; -2 no such record.
void TBLGET(const int32_t& h, const int32_t& rec, Text buf, int32_t& status);
void TBLPUT(const int32_t& h, const int32_t& rec, CText buf, int32_t& status);
// A blank row (characters blank, binary and float zero) into buf: 0, -1 buffer too short.
void TBLIBF(const int32_t& h, Text buf, const int32_t& size, int32_t& status);
// The item's description; exists 1 or 0. TBLEX2 gives the code 0, 1 or 2 instead.
void TBLEXI(const int32_t& h, CText item, TblItem& info, int32_t& exists);
void TBLEX2(const int32_t& h, CText item, TblItem& info, int32_t& code);
// Encodes a value into the item's columns of a row: characters take the first textlen of text,
// the other types the number. 0; -1 the item lies outside the buffer; -2 the value does not fit.
void TBLENC(const TblItem& item, const double& value, CText text, const int32_t& textlen,
            const int32_t& buflen, Text buf, int32_t& status);
// Decodes an item: value (numbers, dates as yyyymmdd) and text (characters, or the number in
// the output width). 0; -1 outside the buffer; -2 not a number.
void TBLDEC(CText buf, const int32_t& buflen, const TblItem& item, double& value, Text text,
            int32_t& status);
// 0 when the table exists, -1 when it does not.
void TBLEXF(CText name, CText dir, CText user, int32_t& status);
// Erases a table (mode not used): 0; -1 no such table; -2 failed.
void TBLERS(CText name, CText dir, CText user, const int32_t& mode, int32_t& status);
// Information on an open table: 2 record length, 6 record count, 3 item count; (0, 16) the
// unlabeled-polygon switch (0). Unknown: -1.
int32_t TBLINF(const int32_t& h, const int32_t& code);

// For gvdump and tests: the items and the name of an open table.
std::vector<TblItemDef> gvTableItems(int32_t h);
std::string gvTableName(int32_t h);
// The names of the live tables of a TABLO directory, sorted.
std::vector<std::string> gvTableList(const std::string& dir);
// The TABLO directory that a directory field resolves to.
std::string gvTabloDir(std::string_view dir);
