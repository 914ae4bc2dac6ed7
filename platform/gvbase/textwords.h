// Small text routines of the usage files: the upper-case letters of a name alone, and
// delimiter characters set apart from their neighbours so that each is a word of its own.
#pragma once
#include "platform/gvbase/field.h"

// The upper-case letters of the text, in order, into the field ("CopyItem" gives "CI").
void CHRUPO(CText text, Text letters);
// Copies the text into the field with a blank before and after each character of the
// delimiter set ("a<b>" with "<>" gives "a < b >"); what does not fit the field is cut.
void CHREXP(CText text, CText delimiters, Text out);
