// Editing fixed-length fields in place: finding a quoted string, replacing, removing and
// inserting a stretch, word checks, and the environment lookup into a field. Positions are
// 1-based; a result that does not fit its field is refused and the field left unchanged.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The first quoted string of text(1..n): first and last positions (quotes included);
// status 0 found, 1 none, -1 not closed. A doubled quote inside stands for one quote.
void LOCQOT(CText text, const int32_t& n, int32_t& first, int32_t& last, int32_t& status);
// Replaces field(first..last) of the used length n by the text; n is updated. Status 0, or -1
// when the result exceeds the field.
void RPLSTR(Text field, int32_t& n, const int32_t& first, const int32_t& last, CText text,
            const int32_t& tlen, int32_t& status);
// Removes field(first..last) of the used length n; the end is blank-filled.
void SQEEZE(Text field, int32_t& n, const int32_t& first, const int32_t& last);
// Inserts the text at position pos of the used length n: status 0, or -1 when it does not fit.
void INSERT(Text field, int32_t& n, const int32_t& pos, CText text, const int32_t& tlen,
            int32_t& status);
// 0 when the text holds word(1..wlen) at position pos, else 1.
int32_t WCHK(CText text, const int32_t& pos, CText word, const int32_t& wlen);
// The first position of word(1..wlen) in text(1..n), 0 when absent.
int32_t WIDX(CText text, const int32_t& n, CText word, const int32_t& wlen);
// The value of the environment variable named as written, else upper-cased, into the field;
// blank when neither is set.
void GETENVIRON(CText name, Text value);
