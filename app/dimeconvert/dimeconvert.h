// dimeconvert: DIME files (300-character street-segment records) to coverages and back, with
// the installation's template table "DIME.DEF" naming the record's fields. Columns are 1-based;
// a record never reaches past its 300 characters, however long or short its line was.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/gvbase/field.h"
#include "platform/gvfeat/tablo.h"

constexpr int32_t kDimeLength = 300;
constexpr int32_t kDimeWords = kDimeLength / 4;  // a record packed four characters to a word
constexpr int32_t kDimeKeyWidth = 28;            // the previous-key field

// One DIME record: 300 characters, blank-padded.
struct DimeRecord {
  std::array<char, kDimeLength> c;
  DimeRecord() { c.fill(' '); }
  // Columns first..first+width-1 (cut at column 300; empty outside the record).
  std::string_view cols(int32_t first, int32_t width) const;
  // Copies the text into the columns, cut to width, the rest of the columns left as they were.
  void put(int32_t first, int32_t width, std::string_view text);
  std::string_view view() const { return std::string_view(c.data(), c.size()); }
};

// The coordinate key of a record: columns 205-230 (geographic) or 231-258 (plane).
std::string_view dimeKey(const DimeRecord& r, bool geographic);

// The conversion state of a run (one block for the life of the command).
struct DimeState {
  int32_t read = 0;        // DIME records read
  int32_t arcs = 0;        // arcs written; the user id of the latest arc
  int32_t unit = -1;       // the open DIME file
  int32_t acode = 0;       // handle of <prefix>.ACODE
  int32_t geographic = 0;  // 1 geographic, 0 plane
  int32_t rows = 0;        // ACODE rows written
  Chars<kDimeKeyWidth> previous;
  TblItem key;             // the key item of the ACODE row
  int32_t textAt = 0;      // where the record's 300 characters stand in the row
  int32_t rowLength = 0;
  int32_t cutAt = 0;       // the record the file ends inside (no line end, short of 300); 0 none
  int32_t cutHolds = 0;    // the characters that record holds
  void reset() { *this = DimeState(); }
};
DimeState& dimcmn();

// Opens the template "DIME.DEF" of the installation for reading: handle, record length, 0 or
// the status of the open.
void dimeOpenTemplate(int32_t& handle, int32_t& reclen, int32_t& status);

// DIME file to a new coverage with its <prefix>.ACODE table (mode 1 geographic, else plane).
void DIMCOV(CText dimefile, CText cover, const int32_t& mode);
// A coverage's arcs, AAT items named by the template and address table to a DIME file.
void COVDIM(CText dimefile, CText cover, const int32_t& mode);

// The compare call-back of the sort: 1 when a's coordinate key is lower than b's, -1 when it is
// higher; on equal keys the same for column 29; 0 when both are equal (descending order).
int32_t DIMCMP(std::span<const int32_t> a, std::span<const int32_t> b);

// The node columns of a record: the last four digits of the number, zero-filled.
void dimeNodeDigits(int32_t node, DimeRecord& r, int32_t first);
// A number of a template field: truncated, plus 100000000, written "(I9)", its last width digits.
std::string dimeNumberDigits(double value, int32_t width);
// The coordinate columns of an arc running from (x1, y1) to (xn, yn); false when a value does
// not fit its field (the field then shows asterisks).
bool dimeCoordinates(bool geographic, double x1, double y1, double xn, double yn, DimeRecord& r);
