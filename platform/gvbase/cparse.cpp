/*
 * Hands NUL-terminated texts to the field readers DECSTR, CHRSDI and CHRSAN and folds their status
 * into 0 or -1. A null pointer is read as an empty text. The distance and angle readers turn a
 * blank text away before calling the field reader, while the number reader leaves that case to
 * DECSTR.
 */
#include "platform/gvbase/cparse.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gvbase/field.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"

int32_t decstrC(const char* text, double& value) {
  int32_t st = 0;
  DECSTR(Field::of(text ? text : ""), value, st);
  return st == 0 ? 0 : -1;
}

int32_t chrsdiC(const char* text, int32_t, double& metres) {
  int32_t st = 0;
  std::string t = text ? text : "";
  if (t.find_first_not_of(' ') == std::string::npos) return -1;
  CHRSDI(Field::of(t), 0, metres, st);
  return st == 0 ? 0 : -1;
}

int32_t chrsanC(const char* text, int32_t unit, int32_t format, double& angle) {
  int32_t st = 0;
  std::string t = text ? text : "";
  if (t.find_first_not_of(' ') == std::string::npos) return -1;
  CHRSAN(Field::of(t), 0, unit, format, angle, st);
  return st == 0 ? 0 : -1;
}

void chrusrC(char* name, int32_t capacity) {
  if (!name || capacity <= 0) return;
  const char* user = nullptr;
  // The password entry of the effective user comes first; USER is asked only when that gives no
  // name.
  if (passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) user = pw->pw_name;
  if (!user) user = std::getenv("USER");
  if (!user || !*user) user = " ";
  // One byte is held back for the NUL, so a capacity of 8 takes at most seven characters and a
  // longer name is cut without notice.
  std::size_t n = std::min<std::size_t>({std::strlen(user), 1024, static_cast<std::size_t>(capacity - 1)});
  std::memcpy(name, user, n);
  name[n] = '\0';
}
