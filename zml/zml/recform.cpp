// Each flag answers the question one step of the statement reader or loop asks of a line, with
// the step's own scan, so a step that trusts the flag does exactly what its scan would do.
#include "zml/zml/recform.h"

#include <algorithm>
#include <cstring>

#include "platform/gvbase/resets.h"
#include "zml/zml/records.h"
#include "zml/zml/tokens.h"

namespace {
// The number is never reset: a form kept from before a reset is then never taken for current.
uint32_t& lastEpoch() {
  static uint32_t e = 0;
  return e;
}
void keyReset() { recformKey().seen = false; }

std::string_view special(int k, int most) {
  const auto& c = zmlcmn();
  return std::string_view(c.text.special[static_cast<std::size_t>(k)].c.data(),
                          static_cast<std::size_t>(std::clamp(c.ints.specialLength[static_cast<std::size_t>(k)], 0, most)));
}
bool holds(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}
}  // namespace
GAV_REGISTER_RESET("record form specials", keyReset);

uint32_t recformRekey(const char* text, const int32_t* length) {
  auto& k = recformKey();
  std::memcpy(k.text.data(), text, k.text.size());
  std::memcpy(k.length.data(), length, sizeof k.length);
  k.seen = true;
  if (++lastEpoch() == 0) ++lastEpoch();
  k.epoch = lastEpoch();
  return k.epoch;
}

uint32_t recformEpoch() {
  const auto& c = zmlcmn();
  static_assert(sizeof c.text.special == 160 && sizeof c.ints.specialLength == 40);
  return recformEpochOf(reinterpret_cast<const char*>(c.text.special.data()), c.ints.specialLength.data());
}

void recformMake(RecordForm& form, std::string_view text, uint32_t epoch) {
  form = RecordForm{};
  form.epoch = epoch;
  uint16_t f = 0;
  if (text.find('\'') == std::string_view::npos && text.find("/*") == std::string_view::npos &&
      text.find("$$$") == std::string_view::npos)
    f |= RecordForm::kPlain;
  // The suppression text counts where the statement reader looks for it: at the start of the
  // first token.
  std::string_view sup = special(6, 16);
  int32_t pos = 1;
  std::string_view first = toknxtView(text, pos);
  if (holds(text, sup) && first.substr(0, sup.size()) == sup) f |= RecordForm::kSuppressed;
  std::string_view cont = special(7, 16);
  if (!cont.empty() && text.size() >= cont.size() && text.substr(text.size() - cont.size()) == cont)
    f |= RecordForm::kContinued;
  if (holds(text, special(8, 16))) f |= RecordForm::kSeparated;
  // The function step compares at most 15 characters of its delimiters.
  if (holds(text, special(0, 15)) || holds(text, special(1, 15))) f |= RecordForm::kFunctions;
  form.tokenFrom = static_cast<int16_t>(first.empty() ? 0 : first.data() - text.data());
  form.tokenLength = static_cast<int16_t>(first.size());
  form.tokenPos = static_cast<int16_t>(pos);
  if (!first.empty() && first[0] == '&') f |= RecordForm::kDirective;
  std::string_view d = special(9, 16);
  if (holds(text, d)) {
    f |= RecordForm::kVariables;
    // The references as the substitution finds them when no value holds the delimiter: each
    // opening delimiter is closed by the next one, with a name between them that has no blank.
    bool simple = d.size() == 1;
    std::size_t p = 0;
    int refs = 0;
    while (simple) {
      std::size_t s = text.find(d[0], p);
      if (s == std::string_view::npos) break;
      std::size_t close = s + 1 < text.size() ? text.find(d[0], s + 1) : std::string_view::npos;
      if (close == std::string_view::npos || close == s + 1 || refs == RecordForm::kRefs ||
          text.substr(s + 1, close - s - 1).find(' ') != std::string_view::npos) {
        simple = false;
        break;
      }
      form.ref[static_cast<std::size_t>(refs++)] = {static_cast<int16_t>(s), static_cast<int16_t>(close + 1)};
      p = close + 1;
    }
    if (simple) {
      f |= RecordForm::kSimpleRefs;
      form.refs = static_cast<uint8_t>(refs);
    }
  }
  form.flags = f;
}
