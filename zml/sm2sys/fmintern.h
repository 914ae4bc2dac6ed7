// Helpers shared by the form engine's files: field words of the working copy, texts of
// handles, and trace lines of the MENU switch.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gvbase/strcase.h"
#include "zml/funsys/getfns.h"

namespace fme {
std::string trimmed(std::string_view s);
bool blank(std::string_view s);
using gvtext::upper;
std::string text(int32_t handle);
void store(int32_t& handle, std::string_view value);
std::string value(int32_t field);
void setValue(int32_t field, std::string_view value);
bool opt(int32_t field, int32_t bit);
int32_t kind(int32_t field);
int32_t type2(int32_t field);
std::string_view var(int32_t field);
int32_t dialog();
// The text that a field's control shows; empty when it cannot be read.
std::string shownText(int32_t field);
int32_t fields();
// INPUT, SLIDER, CHOICE and CHECKBOX carry a value of their own.
bool valued(int32_t kind);
// A check box value: ".TRUE." or ".FALSE.", anything else ".FALSE.".
std::string checkValue(std::string v);
// The value as a trace line shows it ("#" per character for a field without echo).
std::string shown(int32_t field, std::string_view v);
void trace(int32_t level, const char* templ);
void trace(int32_t level, const char* templ, std::string_view a);
// A list specification parsed by the option reader of its source.
struct Source {
  int32_t type = 0;
  ItemRequest item;
  UniqueRequest unique;
  DataSetRequest data;
  FileRequest file;
  LibraryRequest library;
  DatabaseRequest database;
  SymbolRequest symbol;
  LayerRequest layer;
  std::string spec;
  GetCommon& common() {
    switch (type) {
      case -2: return item;
      case -3: return unique;
      case -6: return file;
      case -7: return library;
      case -12: return database;
      case -8: case -88: return symbol;
      case -13: return layer;
      default: return data;
    }
  }
};
// Parses a substituted list specification by the option reader of its type; 0 or the
// reader's status. CHOICE lists are read by their builder, the layer lists need one word.
int32_t fmParseList(int32_t type, const std::string& spec, Source& s);
}  // namespace fme

// List-typed INPUT fields (fmlistcheck.cpp): the value checked against the field's list source
// given its substituted specification: 0 valid (the value as the validator rewrote it), -1
// invalid, -2 the specification could not be read; a CHOICE check sets the selected position.
int32_t fmListCheck(int32_t field, int32_t type, const std::string& spec, std::string& v, int32_t& selected);
// The "Invalid " + kind text of a FILE, LIBRARY, DATABASE or COVERAGE list from its reader's
// codes; false when the type has none or the specification cannot be read.
bool fmListHelp(int32_t type, const std::string& spec, std::string& text);
