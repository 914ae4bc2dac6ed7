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
// decimals, output width; code as TBLEX2 gives it (0 absent, 1 an item, 2 a redefined item;
// 100 more for an item the table's index list names, see tblindex.h).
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

// Tables. TBLDEF: 0; -1 the table exists; -2 failed. A template handle above 0 gives its items;
// ordinary items added before the first row then stand in front of the template's items.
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
// Record reads and writes: 0; -1 bad handle, read-only or buffer too short; -2 no such record
// (a put more than 100000 records beyond the end is refused with -2).
void TBLGET(const int32_t& h, const int32_t& rec, Text buf, int32_t& status);
void TBLPUT(const int32_t& h, const int32_t& rec, CText buf, int32_t& status);
// A blank row (characters blank, binary and float zero) into buf: 0, -1 buffer too short.
void TBLIBF(const int32_t& h, Text buf, const int32_t& size, int32_t& status);
// The item's description; exists 1 or 0. TBLEX2 gives the code (0, 1, 2, 101, 102) instead.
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
// The value TBLDEC gives, with its status, without making the text: for readers that want the
// number only (a binary or floating item is not formatted).
void tblItemValue(CText buf, const int32_t& buflen, const TblItem& item, double& value, int32_t& status);
// 0 when the table exists, -1 when it does not.
void TBLEXF(CText name, CText dir, CText user, int32_t& status);
// TBLEXF for NUL-terminated texts: its status.
int32_t tblexfC(const char* name, const char* dir, const char* user);
// Reports NONFTL "Cannot open %1%" for a table that could not be opened.
void CANTMS(CText table);
// The directory file of the TABLO directory that a directory field gives, for existence tests.
void TBLBD0(CText dir, CText user, Text file);
// The data file of a table, the file whose stamp follows its rows (for an external table the
// file that its data file names; for one held in a database its data file): status 0, or -1
// when the directory holds no such table of that user (blank: "GAV") or cannot be read.
void TBLLOC(CText name, CText dir, CText user, Text file, int32_t& status);
// The archive directory and database of an external table name ("db@owner@dir!user!table",
// resolved through feature call-back 1): 0, or -1 when it is not one.
void VX_TBLPTH_F(CText name, Text path, Text database, int32_t& status);
// Erases a table (mode not used): 0; -1 no such table; -2 failed.
void TBLERS(CText name, CText dir, CText user, const int32_t& mode, int32_t& status);
// Information on an open table: 2 record length, 6 record count, 3 item count; (0, 16) the
// unlabeled-polygon switch (0). Unknown: -1.
int32_t TBLINF(const int32_t& h, const int32_t& code);

// Makes the table external: its rows are kept in the file named (the data file holds the path).
void TBLXTN(const int32_t& h, CText path, int32_t& status);
// A file name beside the table for a lookup table built on it (MTCRE).
void TBLXNM(const int32_t& h, Text name, int32_t& status);
// Record count of an open table (0 for a bad handle).
void TBLREC(const int32_t& h, int32_t& count);
// Sets an option of an open table (kept; no option changes what the tables do here).
void TBLOPT(const int32_t& h, const int32_t& value, const int32_t& option);

// Attribute tables of a coverage's feature class (TBLCOV names them). TBLOAT opens (mode 1
// read, 2 read and write); TBLCAT creates, with the template's items when tmpl is above 0;
// TBLCST creates a scratch table of the class ("<prefix>.$SCRn") and gives its name.
void TBLOAT(int32_t& h, CText cov, const int32_t& cls, CText sub, const int32_t& mode, int32_t& status);
void TBLCAT(int32_t& h, CText cov, const int32_t& cls, CText sub, const int32_t& tmpl, int32_t& status);
void TBLCST(int32_t& h, Text scratch, CText cov, const int32_t& cls, CText sub, const int32_t& tmpl,
            int32_t& status);
// Deletes the class's attribute table (mode 1). Mode 0 (delete the non-external items) keeps the
// table: no item is external here. 0; -1 no such table; -2 failed.
void TBLDAT(CText cov, const int32_t& cls, CText sub, const int32_t& mode, int32_t& status);
// Makes the scratch table the route table (kind 8) of the subclass: 0 or -1.
void TBLRST(CText scratch, CText cov, const int32_t& kind, CText sub, int32_t& status);
// Replaces a subclass's class table (kind 7 sections, 8 routes) by that of a scratch subclass.
void TBLRAT(CText cov, CText scratchSub, CText cov2, CText sub, const int32_t& kind, int32_t& status);
// Lists the tables of a prefix (capacity at most): names 32 characters each into names, a flag
// each (1 for the feature-class tables that copies handle apart: PAT, AAT, NAT, TAT, region PAT).
void TBLMAT(CText prefix, CText dir, CText user, const int32_t& capacity, Text names,
            std::span<int32_t> flags, int32_t& count, int32_t& status);
// A table name with its prefix (the part before the last ".") exchanged.
void CPYNAM(CText name, CText prefix, Text newName);
// A temporary table name ("$TMPn") not used in the directory.
void TBLTMP(CText dir, CText user, Text name);
// Copies every row of one open table to another (columns by item name when the layouts
// differ): 0; -1 bad handle or not writable.
void TBLCPY(const int32_t& from, const int32_t& to, int32_t& status);
// Gives the second table the item definitions of the first (it must hold no rows): 0 or -1.
void TBLHCP(const int32_t& from, const int32_t& to, int32_t& status);
// Item definitions of an open table: its data file, item channel (the handle), number of
// ordinary items; IRDITM reads item k (ordinary items first, then redefined ones): 0, -1 none.
void TBLFTI(const int32_t& h, Text itemFile, int32_t& second, int32_t& chan, int32_t& count,
            Text buf, int32_t& status);
void IRDITM(const int32_t& chan, TblItemDef& def, Text buf, const int32_t& item, int32_t& status);
// Up to max item names, namelen characters each, into names; count out.
void ITMALL(const int32_t& h, const int32_t& max, Text names, const int32_t& namelen, int32_t& count);
// same out 1 when the class tables of the two coverages have the same items: status 0, -1 when
// a table is missing.
void ITMTST(CText cov1, CText cov2, const int32_t& cls, CText sub, int32_t& same, int32_t& status);
// Renames the items that carry the input coverage's name ("<IN>-ID", "<IN>#") for the output.
void CNITEM(const int32_t& h, CText in, CText out, int32_t& status);
// Copies the arc, node and annotation attribute tables (TATCPY: every subclass matching the
// pattern; name out: the last table copied) to another coverage: 0, -1 none, -2 failed.
void AATCPY(CText in, CText out, int32_t& status);
void NATCPY(CText in, CText out, Text scratch, int32_t& status);
void TATCPY(CText in, CText pattern, CText out, Text name, int32_t& status);

// Searches: TBLBIN binary-searches records 1..count sorted on the key item for the value (text
// for character keys): found 1 with its record, else 0 and the first record above the value
// (count + 1 when none); buf receives the record read last.
void TBLBIN(const int32_t& h, const double& value, CText text, const TblItem& key,
            const int32_t& count, int32_t& found, int32_t& recno, Text buf);
// Selects the records that satisfy one clause "[RES] ITEM op VALUE" (op EQ NE LT LE GT GE, or
// = <> < <= > >=; a character value may be quoted) into sel (one flag per record, from record
// 1); nsel out. 0; -1 bad handle; -2 unknown item; -3 bad clause.
void TBLRES(const int32_t& h, CText clause, const int32_t& mode, const int32_t& count,
            std::vector<uint8_t>& sel, int32_t& nsel, int32_t& status);
// Copies records 1..count of from into to, ordered by the keys (flag 1 ascending, else
// descending); sel, when not empty, keeps only the selected records. 0; -1 bad handle; -2 key.
void TBLSRT(const int32_t& from, const int32_t& to, const int32_t& count, CText keys,
            const int32_t& keylen, std::span<const int32_t> flags, const int32_t& nkeys,
            const std::vector<uint8_t>& sel, int32_t& status);

// Lookup tables keyed by an item's value, giving a number. mode 1: numeric keys, else the text.
void MTCRE(const TblItem& item, CText file, const int32_t& len, int32_t& h, int32_t& status);
void MTSEEK(const int32_t& h, const double& key, CText text, const int32_t& mode,
            const int32_t& unused, int32_t& notFound);
void MTNEXT(const int32_t& h, double& key, CText text, const int32_t& mode, int32_t& value,
            int32_t& status);
void MTADD(const int32_t& h, const double& key, CText text, const int32_t& mode, const int32_t& value);
void MTCLS(const int32_t& h);

// For gvdump and tests: the items and the name of an open table.
std::vector<TblItemDef> gvTableItems(int32_t h);
std::string gvTableName(int32_t h);
// The names of the live tables of a TABLO directory, sorted; ok (when given) false when the
// directory file is damaged (reported).
std::vector<std::string> gvTableList(const std::string& dir, bool* ok = nullptr);
// The TABLO directory that a directory field resolves to.
std::string gvTabloDir(std::string_view dir);
// A new workspace's TABLO directory `to` takes the database setting of the TABLO directory
// `from` (a database file named relative to `from` is named absolutely), so that its new
// tables go where those of `from` go. True when done or `from` has no setting; false, reported,
// when the setting cannot be written.
bool gvTabloTakeStoreSetting(const std::string& from, const std::string& to);
// Why no table can be defined in the TABLO directory of the field: the directory and the
// system's reason ("Not a directory", ...), for the line after "Unable to Create ... file!".
std::string gvTableCreateFailure(std::string_view dir);
