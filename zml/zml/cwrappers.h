// C-callable wrappers of interpreter routines: NUL-terminated texts in (each passed with its
// string length as the field length), blank-padded answers turned into NUL-terminated texts in
// the caller's buffer. Nothing in this system calls them; they are the interpreter's interface
// for code written against NUL-terminated texts.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Sets the graphics-program flag that enables &GETPOINT, &GETLASTPOINT and &PUSHPOINT.
void ZMLGRF();
// Sets a ZML variable (symset), with the trace line "setting variable ... value ...".
void ZMLSVR(CText name, CText value);
void zmlsvrC(const char* name, const char* value);
// SRCBUF: the text becomes the pending terminal input line (1024 characters), marked waiting.
void srcbufC(const char* text);

// SHOWS: the answer to a &SHOW keyword into answer (capacity bytes); returns the status.
int32_t showsC(const char* keyword, char* answer, int32_t capacity);
// ZMLUSG: the usage text of a directive or function code.
void zmlusgC(int32_t code);
// The unit routines of [CLOSE], [READ] and [WRITE]: the result into result, whose capacity is
// *length in (for zmlurdC the capacity is *length - 1); *length out is the result's length;
// returns the status.
int32_t zmluclC(const char* unit, char* result, int32_t* length);
int32_t zmlurdC(const char* unit, char* result, int32_t* length);
int32_t zmluwrC(const char* unit, const char* record, char* result, int32_t* length);
// ZMLGCM: a describe variable's value into value (capacity *length in, length out); the found
// flag in the low bit of the result.
int32_t zmlgcmC(const char* name, char* value, int32_t* length);
// ZMLSHO: the answer to a &SHOW text into result (capacity *length in, length out); returns the
// status.
int32_t zmlshoC(const char* text, char* result, int32_t* length);
// ZMLRRV: the reserved symbols of line (used bytes *used, capacity bytes) restored into their
// strings; *used out; returns the status. The line stays NUL-terminated.
int32_t zmlrrvC(char* line, int32_t* used, int32_t capacity, int32_t release);
// The arguments of TOKNXT in one record.
struct ZmlTokenArgs {
  const char* line;
  int32_t lineLength;  // characters of the line in use
  int32_t position;    // 1-based, in and out
  char* token;
  int32_t tokenLength;  // out
  int32_t status;       // out: 1 end of line, 2 token, 5 token longer than the field
  int32_t lineField;    // the line's field length
  int32_t tokenField;   // the token buffer's capacity
};
// TOKNXT on the record; the token NUL-terminated.
void toknxtC(ZmlTokenArgs* args);
// The symbol table: symset (returns the stored length, or -1), symdel (status out), symhdl
// (handle out), symget (the value into a buffer of 1024 bytes, NUL-terminated; length and found
// out),
// symfil, symlsv, symmrs (the new reserved name into name, length 34 with its NUL; length and
// handle out) and symrsv (handle out, 0 when not reserved).
int32_t symsetC(const char* name, const char* value, int32_t length);
void symdelC(const char* name, int32_t* status);
void symhdlC(const char* name, int32_t* handle);
void symgetC(const char* name, char* value, int32_t* length, int32_t* found);
struct ZmlListArgs {
  int32_t type;  // 1 local, 2 global, 3 program
  const char* pattern;
  const char* lineTemplate;
  const char* file;
};
void symfilC(const ZmlListArgs* args);
void symlsvC(const char* name);
void symmrsC(char* name, int32_t* length, int32_t* handle);
void symrsvC(const char* name, int32_t length, int32_t* handle);
