// What the GET functions share inside this module: text helpers and the one interaction loop
// (pop-up, typed answer, validation) that every chooser runs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/strcase.h"
#include "zml/funsys/getfns.h"

namespace getsup {
using gvtext::lower;
using gvtext::upper;
inline std::string trimmed(std::string_view s) { return gvtext::trim(s); }
bool blank(std::string_view s);
// ZML quoting removed; surrounding blanks dropped.
std::string unquoted(const std::string& s);
// The path with its name component lower-cased (directories keep their case), unless only the
// name as it stands exists.
std::string lowerPath(const std::string& path);
// Entry n of the list buffer, at most `width` characters, trailing blanks dropped.
std::string entry(int32_t n, std::size_t width = 128);
// A text through the message translation of a domain (2 titles, 3 default prompts).
std::string translated(const std::string& text, int32_t domain);
// The 1-based keyword index (case ignored, unambiguous abbreviations), 0 none, -1 ambiguous.
int32_t keyword(const std::string& word, const std::vector<const char*>& list);
// Empties the list and the GET common's count and width before a builder runs.
void clearList();

struct Talk {
  const GetCommon* common = nullptr;
  int32_t count = 0, width = 0;
  std::size_t titleLimit = 64;
  bool widthTo80 = true;
  // The terminal fallback of "_other_": no default prompt means none.
  const char* defaultPrompt = nullptr;
  bool defaultIsTitle = false;  // the default prompt also titles later pop-ups of the call
  const char* invalid = "";
  bool invalidIsError = false;  // reported as a non-fatal error instead of information
  std::size_t answerWidth = 128;
  std::function<bool(std::string&)> validate;                 // typed answer: true valid
  std::function<int32_t(int32_t n, std::string& out)> picked;  // entry n: status
  // Shows the choice in place of the pop-up list (the symbol chooser); the pick as SMGPOP's.
  std::function<void(int32_t& pick)> show;
};
// Shows the list until something is chosen: out the answer (empty for nothing), the status of
// the pick's action, else 0. The pick word of the GET common is "closed" before every showing,
// so a display without pop-ups never acts on an earlier call's pick. SHWFRE at the end.
int32_t talk(Talk& t, std::string& out);
// The result against the capacity: 0, or -1 when it does not fit.
int32_t fits(const std::string& r, int32_t capacity);
// The talk's count and width from the list the builder left in the GET common.
void widen(Talk& t);
// The end of a chooser: result empty and status the talk's status `st` when it failed, else
// the chosen answer when it fits the capacity (status 0), or nothing and status -1.
void finish(int32_t st, const std::string& chosen, std::string& result, int32_t capacity, int32_t& status);
}  // namespace getsup
