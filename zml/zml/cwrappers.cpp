// The C-callable wrappers: mechanical conversions at the boundary. An input text is a field of
// its string length; an answer field is cut at the length the callee reports (or at its last
// significant character) and NUL-terminated within the caller's buffer.
#include "zml/zml/cwrappers.h"

#include <algorithm>
#include <cstring>

#include "platform/gvbase/field.h"
#include "platform/gvbase/fstrings.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "zml/zml/blocks.h"
#include "zml/zml/describevars.h"
#include "zml/zml/handlers.h"
#include "zml/zml/hooks.h"
#include "zml/zml/records.h"
#include "zml/zml/show.h"
#include "zml/zml/sources.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/userfiles.h"
#include "zml/zml/zmlmsg.h"

namespace {
// A field of the buffer's first `capacity - 1` bytes, so that the NUL always fits.
Text field(char* buf, int32_t capacity) {
  return Text(buf, static_cast<std::size_t>(std::max(capacity - 1, 0)));
}
// The answer of `length` characters (clamped to the field) NUL-terminated, trailing blanks cut.
void answer(char* buf, int32_t capacity, int32_t length) {
  if (capacity < 1) return;
  const int32_t n = std::clamp(length, 0, capacity - 1);
  buf[n] = ' ';
  f772cee(buf, n + 1);
}
// Runs call(field, length, status) on the caller's buffer of *length bytes as a blank field
// whose length word starts at its size; the answer of the length it reports comes back
// NUL-terminated, *length its string length. The status, or -1 for no room.
template <class F>
int32_t withAnswer(char* result, int32_t* length, F call) {
  int32_t status = 0, capacity = *length;
  if (capacity < 1) return -1;
  Text out = field(result, capacity);
  Field::blank(out);
  int32_t n = static_cast<int32_t>(out.size());
  call(out, n, status);
  answer(result, capacity, n);
  *length = static_cast<int32_t>(std::strlen(result));
  return status;
}
// A field answered without a length: its significant characters.
void answerField(char* buf, int32_t capacity) {
  if (capacity < 1) return;
  buf[capacity - 1] = ' ';
  f772cee(buf, capacity);
}
}  // namespace

void ZMLGRF() { zmlcmn().prompt.graphicsProgram = 1; }

void ZMLSVR(CText name, CText value) {
  MESCHR(name);
  MESCHR(value);
  zmlTrace(kTrSym, kZmlTrace, "setting variable %1,32% value %2%");
  symset(name, value);
}

void zmlsvrC(const char* name, const char* value) { ZMLSVR(Field::of(name), Field::of(value)); }

void srcbufC(const char* text) { SRCBUF(Field::of(text)); }

int32_t showsC(const char* keyword, char* result, int32_t capacity) {
  int32_t status = 0;
  if (capacity < 1) return -1;
  Text out = field(result, capacity);
  Field::blank(out);
  SHOWS(Field::of(keyword), out, status);
  answerField(result, capacity);
  return status;
}

void zmlusgC(int32_t code) { ZMLUSG(code); }

int32_t zmluclC(const char* unit, char* result, int32_t* length) {
  return withAnswer(result, length, [&](Text out, int32_t& n, int32_t& st) { ZMLUCL(Field::of(unit), out, n, st); });
}

int32_t zmlurdC(const char* unit, char* result, int32_t* length) {
  int32_t status = 0, capacity = *length;
  if (capacity < 1) return -1;
  Text out = field(result, capacity);
  Field::blank(out);
  int32_t n = static_cast<int32_t>(out.size());
  ZMLURD(Field::of(unit), out, n, status);
  n = std::clamp(n, 0, capacity - 1);
  f772ccp(result, n);  // a record keeps its trailing blanks
  *length = n;
  return status;
}

int32_t zmluwrC(const char* unit, const char* record, char* result, int32_t* length) {
  return withAnswer(result, length,
                    [&](Text out, int32_t& n, int32_t& st) { ZMLUWR(Field::of(unit), Field::of(record), out, n, st); });
}

int32_t zmlgcmC(const char* name, char* value, int32_t* length) {
  int32_t found = 0;
  if (*length < 1) return 0;
  withAnswer(value, length, [&](Text out, int32_t& n, int32_t&) { ZMLGCM(Field::of(name), out, n, found); });
  return found & 1;
}

int32_t zmlshoC(const char* text, char* result, int32_t* length) {
  return withAnswer(result, length, [&](Text out, int32_t& n, int32_t& st) { ZMLSHO(Field::of(text), out, n, st); });
}

int32_t zmlrrvC(char* line, int32_t* used, int32_t capacity, int32_t release) {
  int32_t status = 0;
  if (capacity < 1) return -1;
  Text buf = field(line, capacity);
  int32_t n = std::clamp(*used, 0, static_cast<int32_t>(buf.size()));
  std::fill(buf.begin() + n, buf.end(), ' ');
  ZMLRRV(buf, n, release, status);
  n = std::clamp(n, 0, capacity - 1);
  f772ccp(line, n);
  *used = n;
  return status;
}

void toknxtC(ZmlTokenArgs* a) {
  const int32_t lineField = std::max(a->lineField, 0);
  CText line(a->line, static_cast<std::size_t>(lineField));
  Text token = field(a->token, a->tokenField);
  Field::blank(token);
  int32_t n = std::clamp(a->lineLength, 0, lineField);
  a->tokenLength = 0;
  TOKNXT(line, n, a->position, token, a->tokenLength, a->status);
  answer(a->token, a->tokenField, a->tokenLength);
}

int32_t symsetC(const char* name, const char* value, int32_t length) {
  const int32_t n = std::clamp(length, 0, value ? static_cast<int32_t>(std::strlen(value)) : 0);
  return symset(Field::of(name), CText(value, static_cast<std::size_t>(n)));
}

void symdelC(const char* name, int32_t* status) { symdel(Field::of(name), *status); }

void symhdlC(const char* name, int32_t* handle) { symhdl(Field::of(name), *handle); }

void symgetC(const char* name, char* value, int32_t* length, int32_t* found) {
  constexpr int32_t kValue = 1024;  // the caller's buffer, its NUL included
  Text out = field(value, kValue);
  Field::blank(out);
  int32_t n = 0;
  *found = 0;
  symget(Field::of(name), out, n, *found);
  n = std::clamp(n, 0, kValue - 1);
  f772ccp(value, n);  // a value keeps its trailing blanks
  *length = n;
}

void symfilC(const ZmlListArgs* a) {
  symfil(a->type, Field::of(a->pattern), Field::of(a->lineTemplate), Field::of(a->file));
}

void symlsvC(const char* name) { symlsv(Field::of(name)); }

void symmrsC(char* name, int32_t* length, int32_t* handle) {
  constexpr int32_t kName = 34;
  Text out = field(name, kName);
  Field::blank(out);
  int32_t n = 0;
  symmrs(out, n, *handle);
  answer(name, kName, n);
  *length = static_cast<int32_t>(std::strlen(name));
}

void symrsvC(const char* name, int32_t length, int32_t* handle) {
  const int32_t n = std::clamp(length, 0, name ? static_cast<int32_t>(std::strlen(name)) : 0);
  symrsv(CText(name, static_cast<std::size_t>(n)), n, *handle);
}
