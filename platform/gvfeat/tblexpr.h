// Table expressions: a small expression language translated once into a handle and evaluated
// against a record. With no table open (channel -1) every word that is not a number, an
// operator or a logical constant is a character constant. The language is in
// docs/table-expressions.md.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// Expression types.
constexpr int32_t kTblNumeric = 1;
constexpr int32_t kTblLogical = 2;
constexpr int32_t kTblCharacter = 3;

// Translation and evaluation statuses.
constexpr int32_t kTblSyntax = 1;        // not an expression of the language
constexpr int32_t kTblMixedTypes = 2;    // an operator given operands of the wrong types
constexpr int32_t kTblDivideByZero = 3;  // evaluation divided by zero
constexpr int32_t kTblBadHandle = 4;     // no translated expression under the handle
constexpr int32_t kTblInvalid = 5;       // evaluation undefined (e.g. negative ** fraction)
constexpr int32_t kTblNoTable = 6;       // a channel other than -1 (no table open)
constexpr int32_t kTblCharResult = 7;    // a character expression asked for a number

// Translates the significant part of the expression. handle: for TBLEVL and TBLCLE (0 on
// failure); type: 1 numeric, 2 logical, 3 character. Status 0 or one of the codes above.
void TBLTRN(CText expression, int32_t channel, int32_t& handle, int32_t& type, int32_t& status);
// Evaluates a translated expression: numeric value, or 1.0 true / 0.0 false for a logical one.
// The record is not read (no items without a table). Status 0 or a code above.
void TBLEVL(int32_t handle, std::span<const char> record, double& value, int32_t& status);
// Evaluates a character expression into text (trailing blanks dropped).
void tblEvalText(int32_t handle, std::string& value, int32_t& status);
// The numbers written in the text of a translated expression, in the order they stand there:
// where each stands (0-based) and its length. A caller that translates texts differing only in
// such numbers translates the first and changes the numbers (tblSetNumbers) for the others.
struct TblNumber {
  int32_t from, length;
  double value;
};
std::vector<TblNumber> tblNumbers(int32_t handle);
// Gives the numbers of tblNumbers (all of them, in that order) new values; false for an unknown
// handle or a count that differs.
bool tblSetNumbers(int32_t handle, std::span<const double> values);
// TBLTRN (no table) through a memo of the texts translated lately: a text translated again gets
// its kept translation. The handle stays the memo's: the caller never releases it, and it lasts
// until the caller's next call here. A failure is not kept, so its message comes every time.
void tblTranslateKept(CText expression, int32_t& handle, int32_t& type, int32_t& status);
// Releases a handle (unknown handles are ignored).
void TBLCLE(int32_t handle);
// 1: the translator's messages are silenced; 0: they are shown again.
void TBLGAG(int32_t gag);
