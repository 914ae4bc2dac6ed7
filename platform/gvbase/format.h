// Formatted records: reads and writes of fixed-column text records driven by a format such as
// "(I5,I6,I4)", "(6X,10F7.3)" or "(4I6,D18.11,4I6,2I3)", on logical units or internal texts.
// When the values outrun the format, a new record starts and the format is used again.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/field.h"

// Edit descriptors: Aw (A alone: the width of the item), Iw[.m], Fw.d, Dw.d, Ew.d[Ee], nX, "/",
// repeat counts before descriptors and parenthesised groups, items separated by commas.
// Reading: blanks in numeric fields are ignored, an all-blank field reads as 0, an F, D or E
// field without a decimal point takes its last d digits as decimals, a record shorter than
// the format reads as blank-padded. Writing: fields are right-justified, a value that does not
// fit its field is written as a field of asterisks, D fields use the exponent letter D.
// When the list outruns the format, reading and writing move to a new record and continue
// from the last top-level group of the format (its start when it has none).

// Status of every formatted read and write.
enum : int32_t {
  kFmtOk = 0,
  kFmtEnd = 1,         // end of file (or of the internal text) before the list was read
  kFmtData = -1,       // a field that is not a number of its kind, or a unit that failed
  kFmtBadFormat = -2,  // a format that cannot be parsed, or an item of the wrong kind
};

// One item of an input list: a variable the read fills. A span stands for its elements in order.
class FormatIn {
 public:
  enum class Kind { Int, Real, Double, Field, String };
  FormatIn(int32_t& v) : kind_(Kind::Int), p_(&v), n_(1) {}
  FormatIn(float& v) : kind_(Kind::Real), p_(&v), n_(1) {}
  FormatIn(double& v) : kind_(Kind::Double), p_(&v), n_(1) {}
  // A fixed-length field: A without a width reads as many columns as the field is long.
  FormatIn(Text v) : kind_(Kind::Field), p_(v.data()), n_(v.size()) {}
  // A string: A without a width reads the rest of the record.
  FormatIn(std::string& v) : kind_(Kind::String), p_(&v), n_(1) {}
  FormatIn(std::span<int32_t> v) : kind_(Kind::Int), p_(v.data()), n_(v.size()), array_(true) {}
  FormatIn(std::span<float> v) : kind_(Kind::Real), p_(v.data()), n_(v.size()), array_(true) {}
  FormatIn(std::span<double> v) : kind_(Kind::Double), p_(v.data()), n_(v.size()), array_(true) {}
  FormatIn(std::vector<int32_t>& v) : FormatIn(std::span<int32_t>(v)) {}
  FormatIn(std::vector<double>& v) : FormatIn(std::span<double>(v)) {}

  Kind kind() const { return kind_; }
  void* ptr() const { return p_; }
  std::size_t size() const { return n_; }
  bool array() const { return array_; }

 private:
  Kind kind_;
  void* p_;
  std::size_t n_;
  bool array_ = false;
};

// One item of an output list: a value written. A span stands for its elements in order.
class FormatOut {
 public:
  enum class Kind { Int, Double, Str };
  FormatOut(int32_t v) : kind_(Kind::Int), i_(v) {}
  FormatOut(double v) : kind_(Kind::Double), d_(v) {}
  FormatOut(float v) : kind_(Kind::Double), d_(v) {}
  // Texts are written as they stand, trailing blanks included.
  FormatOut(std::string_view v) : kind_(Kind::Str), t_(v) {}
  FormatOut(const char* v) : kind_(Kind::Str), t_(v ? v : "") {}
  FormatOut(const std::string& v) : kind_(Kind::Str), t_(v) {}
  FormatOut(CText v) : kind_(Kind::Str), t_(v.data(), v.size()) {}
  FormatOut(std::span<const int32_t> v) : kind_(Kind::Int), ia_(v), array_(true) {}
  FormatOut(std::span<const double> v) : kind_(Kind::Double), da_(v), array_(true) {}
  FormatOut(const std::vector<int32_t>& v) : FormatOut(std::span<const int32_t>(v)) {}
  FormatOut(const std::vector<double>& v) : FormatOut(std::span<const double>(v)) {}

  Kind kind() const { return kind_; }
  bool array() const { return array_; }
  int32_t intValue() const { return i_; }
  double doubleValue() const { return d_; }
  std::string_view text() const { return t_; }
  std::span<const int32_t> ints() const { return ia_; }
  std::span<const double> doubles() const { return da_; }

 private:
  Kind kind_;
  int32_t i_ = 0;
  double d_ = 0.0;
  std::string_view t_;
  std::span<const int32_t> ia_;
  std::span<const double> da_;
  bool array_ = false;
};

using FormatInList = std::initializer_list<FormatIn>;
using FormatOutList = std::initializer_list<FormatOut>;

// Writes the values into records (appended to `records`); 0 or kFmtBadFormat.
int32_t gvFormatRecords(std::string_view format, std::span<const FormatOut> values,
                        std::vector<std::string>& records);
// Reads the values from the records in order; `used` gets the number of records consumed.
int32_t gvFormatParse(std::string_view format, std::span<const std::string> records,
                      std::span<const FormatIn> values, std::size_t& used);

// Unit read: the records come from the logical unit, as many as the format and list need, e.g.
//   gvFormatRead(unit, "(7X,2F8.3,31X,F19.8/54X,F19.8)", {tx, ty, mx, my});
//   gvFormatWrite(unit, "(6X,10F7.3)", {points});   // a vector of x, y pairs, five to a line
int32_t gvFormatRead(int32_t unit, std::string_view format, FormatInList values);
int32_t gvFormatRead(int32_t unit, std::string_view format, std::span<const FormatIn> values);
// Unit write: every record the format and list make is written to the logical unit.
int32_t gvFormatWrite(int32_t unit, std::string_view format, FormatOutList values);
int32_t gvFormatWrite(int32_t unit, std::string_view format, std::span<const FormatOut> values);

// Internal read from one record; kFmtEnd when the format needs a second record.
int32_t gvFormatReadText(std::string_view record, std::string_view format, FormatInList values);
// Internal write into one blank-padded field; kFmtData when the record is longer than the field
// or the format makes a second record.
int32_t gvFormatWriteText(Text field, std::string_view format, FormatOutList values);
// Internal write into a string: the records joined by newlines.
int32_t gvFormatString(std::string& out, std::string_view format, FormatOutList values);

// The number of fields written as asterisks so far; callers compare it before and after their
// writes to learn that a value did not fit.
int64_t gvFormatOverflows();
