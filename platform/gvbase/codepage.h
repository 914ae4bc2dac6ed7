// The code-page class of the session: which double-byte rules text routines must follow.
// Class 0 is a single-byte code page; 12 and 13 are EUC-style pages, 22 Shift-JIS.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The class of the session's code page (the code-page section of the command environment):
// 22 for "SJIS", "SHIFT_JIS", "CP932"; 12 for "EUCJP", "EUC_JP"; 13 for "EUCKR", "EUC_KR",
// "EUCCN", "GB2312", "BIG5", "CP936", "CP949", "CP950"; 0 for every other page. A class set
// with gvSetCodePageClass takes its place (tests of the multibyte rules, classes 11 and 12).
int32_t ceucchk();
// Sets the class that ceucchk answers; a negative class goes back to the session's page.
void gvSetCodePageClass(int32_t cls);

// The code pages of &CODEPAGE: SETCPG makes the first 15 characters of the text (blank-padded)
// the session's target code page, which the command environment carries; GETCPG gives code 1
// the native code page ("ISO8859_1", the one the system's own texts are in) and code 2 the
// target (the native one while none is set), in a 9-character field.
void SETCPG(CText name);
void GETCPG(int32_t code, Text name);
