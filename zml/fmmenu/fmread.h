// Form menu files (header type 7) into the form working copy, the reader's messages, and the
// rewrite of a form for the display class it is shown in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"
#include "platform/gvbase/tokens.h"
#include "zml/fmmenu/fmrecord.h"

// The reading state: the current logical line and its tokens, the physical line number, the
// field being defined, the names STARTFIELD and NEXTFIELD wait for, and the values that fill
// the placeholders of the next message.
struct FmRead {
  Chars<1024> line;
  int32_t lineNo = 1;
  std::vector<LineToken> tokens;
  int32_t field = 0;
  Name32 startName, nextName;
  std::string arg, arg2;
  int32_t status = 0;
};
FmRead& fmread();

// Reads the rest of an open form menu file (after its header line) into the working copy and
// closes the file. Status 0 with QFIRST 1, or -1 after one message.
void FMREAD(const int32_t& unit, int32_t& status);
// Issues the message of a code 9000 to 9057 with its placeholders from the reading state; any
// other code issues 9000 with the line number.
void FMRERR(const int32_t& code);
// Rewrites the working copy for display class 1 or 2 and sets its width (and in class 2 its
// rows). Status 0, or the code of the message already issued.
void FMRDCL(const int32_t& dclass, int32_t& status);
