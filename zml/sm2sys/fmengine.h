// The form-menu engine: a form record loaded in the form working copy becomes a dialog of the
// forms bridge; its fields and ZML variables are kept in line, every pick is analysed, and a
// pick that completes the form gives one line back to the windowed menu layer. Field values
// reach their variables only by assignment: a returned line never carries a typed value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gvbase/field.h"

// Engine words beside the record: the message line shows text, the target field of the last
// pick analysis, and list positioning suppressed while the form is being begun; valuesOnly is
// set when the last completing pick only wrote field values into their variables, so there is
// no line for the interpreter and the form is begun again to wait for the next pick.
struct FmEngine {
  int32_t MSGON = 0, SELNXT = 0, busy = 0;
  bool valuesOnly = false;
  void reset() { *this = FmEngine(); }
};
FmEngine& fmengine();

// Builds the dialog and one control per field of the loaded form. Status 0 or the bridge's.
void FM2INI(int32_t& status);
// Loads and (re)starts the form; on its first begin with a %FORMINIT line that line comes back
// with its length, otherwise line and length are left alone.
void FM2BEGIN(const int32_t& menuid, const int32_t& refresh, Text line, int32_t& length);
// Brings the displayed form up to date with the ZML variables its fields show, and saves it.
void FM2SYN(const int32_t& menuid);
// Analyses one pick: status 0 with the line to run, or 1 to wait for the next pick. A menu id
// of 0 (the question forms) writes no ZML variable.
void FM2MNG(const int32_t& menuid, int32_t& field, int32_t& action, Text line, int32_t& length, int32_t& status);
// Closes the dialog, marks every list stale and saves the form.
void FM2END();
void FL2ANA(int32_t& field, const int32_t& action, int32_t& status);
// 0 complete, -1 not complete, or the field that must be filled first.
void FLDFUL(const int32_t& field, int32_t& result);
// The next field that takes typed input, from a field in a direction (+1, -1, 0 the start).
void FL2NXT(const int32_t& from, const int32_t& direction, int32_t& result);

// ---- fields, values and variables ----
// Redraws a field from its value: mode 1 with focus, 0 without.
void FL2DRW(const int32_t& mode, const int32_t& field);
// Reads the user's action on a field (negative: help asked): 0 taken, 1 help on a QUERY field,
// 97 help shown, 98 rejected, 99 nothing new, -n field n must be filled first.
void FL2GET(const int32_t& field, int32_t& status);
void FL2MSG(std::string_view text);
// Sets the value into the field and every field of its variable. Status 0 or -1.
void FL2SET(const int32_t& field, std::string_view value, int32_t& status);
// Writes the field values into their variables (mode 2).
void FLDZML(const int32_t& mode);
// Takes changed variable values into the fields.
void FL2ZML();
// Gives every field its starting value; reset returns them to their initial values.
void FLDINI(const bool& reset);
// A ZML variable's value, a single blank when it is not defined.
std::string ZMLGVR(std::string_view name);

// ---- validation ----
// Checks and normalises a value for a field: 0 valid, -1 invalid, -2 no list source, -3 out of
// RANGE, n > 0 field n must be filled in first. The selected index is set by a CHOICE list only.
int32_t FLDVLD(const int32_t& field, std::string& value, int32_t& selected);
// The number on the field's RANGE and STEP grid, written with the field's decimals.
std::string FLDSNP(const int32_t& field, double value);
// The range message / the help or (mode nonzero) error text of a field into the message line.
void FL2RNG(const int32_t& field);
void FL2HLP(const int32_t& mode, const int32_t& field);
// The %variable% references of a list specification replaced by field values or variables:
// status 0, n > 0 field n must be filled first, -2 blanks in a name, -3 unmatched "%", -4 undefined.
int32_t FLDSUB(const int32_t& field, std::string_view spec, std::string& result);

// ---- scroll and choice lists ----
// True when the field's list must be rebuilt: its substituted specification or its source's
// date changed.
bool FL2QCH(const int32_t& field);
// Builds the field's list into the list buffer (at most 400 entries) and records the
// specification and date it was built from. Status 0, -1, or n > 0: field n must be filled first.
void FL2GSL(const int32_t& field, int32_t& status);
// The symbol kind, range and numbering of a symbol field's specification. Status 0 or -1 (n > 0
// as FL2GSL).
void FL2GSY(const int32_t& field, int32_t& cls, std::string& range, int32_t& number, int32_t& status);
// Makes the field's list current (rebuilt only when stale) and refills its control; the first
// entry out. Status 0, or -1 when no list could be had (first entry empty).
void FL2SCR(const int32_t& field, const int32_t& messages, std::string& first, int32_t& status);
// Pops up the field's choice list through the GET function of its source; the chosen value out.
// Status 0, -1, or n > 0 as FL2GSL.
void FL2POP(const int32_t& field, std::string& value, int32_t& status);
// The form in which a list field's control shows a value.
std::string FL2DVL(const int32_t& field, std::string_view value);
// Positions the field's list: on entry position (from 1) when it is 1 or more, else on the
// value's display form. Status that of the forms bridge.
void FL2PSC(const int32_t& position, const int32_t& field, std::string_view value, int32_t& status);
// Gives the value to the DISPLAY fields of the field's variable and marks the field filled.
void FL2STD(const int32_t& field, std::string_view value, int32_t& status);
// Rebuilds the lists whose specification names the field's variable.
void FL2SSC(const int32_t& field);
// Reads the list's selection into the form's choice list; when that list pairs values with a
// variable (and the field has a "-VAR" variable, if needsVar), assigns the selected value to it.
// True with the value when one was assigned.
bool FL2LSL(const int32_t& field, const bool& needsVar, std::string& chosen);
// The selected choice of a CHOICE field's list (stored already) assigned to the list's variable:
// true with the value, false when the list names no variable.
bool fmAssignChoice(int32_t field, std::string& chosen);
// The text of a string-pool handle, blank padded; a single blank when it holds nothing.
void STRVAL(Text out, const int32_t& length, const int32_t& handle);
// The symbol-choice form ("symbol" record) of a symbol class (1 line .. 5 colour), a range text,
// numbering (1 -NUMBER, 2 -NONUMBER), flags (1 NONE, 2 OTHER) and an optional title.
void FMSYM(const int32_t& cls, std::string_view range, const int32_t& number, const int32_t& flags,
           std::string_view title, int32_t& id);
