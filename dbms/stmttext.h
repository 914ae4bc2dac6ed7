// Text routines of the database link: case folding outside quotes (double-byte aware),
// blanks, SQL quoting, dates between yyyymmdd numbers and "DD-MON-YY" texts, path pieces.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Folds letters to lower case outside single and double quotes; a doubled quote is passed
// over; second bytes of double-byte characters stay.
void dbi_ilowerC(char* text);
// Upper-cases every letter (quotes are not special); second bytes stay.
void dbi_iupperC(char* text);
// The first character that is neither blank nor tab.
char* dbi_iskipC(char* text);
// Removes trailing blanks.
void dbi_itrimC(char* text);
// Quotes a text that begins with a blank or holds a single quote ('...' with inner quotes
// doubled); the buffer holds at least 1024 bytes, the result is cut to 1023 characters.
void dbi_iquoteC(char* text);
void DBIQUO(Text field);
// yyyymmdd to "DD-MON-YY" (year - 1900): 0, or -1 when the number is not a date. `text`
// holds at least 16 bytes.
int32_t dbi_idatetxtC(double date, char* text);
// "DD-MON-YY..." back to the number: 0, or -1 (the number then 0).
int32_t dbi_itxtdateC(const char* text, double& date);
// The expanded file name's directory, name and extension (buffers of `len` bytes each).
void dbi_ipathC(const char* file, char* dir, char* name, char* ext, int32_t len);
