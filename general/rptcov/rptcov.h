// The coverage description behind &DESCRIBE: one record of the last coverage described, from
// which the DSC$ variables are read, and, when asked, the coverage report.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// Describes the coverage; print 1 also prints the report. Status 0 described, -1 failed, 1 the
// printed report was cut short.
void RPTCOV(CText name, const int32_t& print, int32_t& status);
// Values of the record: integers 1-16 and 19-27, doubles 1-6, texts 1 name and 2 full name,
// lists 1-11. A code out of range is a fatal internal error.
int32_t RPTINT(const int32_t& code);
double RPTDBL(const int32_t& code);
void RPTCHR(Text field, const int32_t& code);
void RPTCH2(Text field, const int32_t& code);
int32_t RPTQDS();
void RPTCLR();
// The record in its environment layout: 37 words (doubles 1-6, integers 1-25) and the name and
// full name as 256 characters; the flag and the lists are not carried.
void rptCoverPack(std::array<int32_t, 37>& words, std::array<char, 256>& names);
void rptCoverUnpack(const std::array<int32_t, 37>& words, const std::array<char, 256>& names);
