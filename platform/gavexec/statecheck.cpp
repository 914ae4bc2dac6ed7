// One rule per section, the same as the receiver's: MESRCV a level of 0 to 2, ISPRCV at most
// one word, the text sections an exact packed text, LOGRCV a kind and a text, CRCV a coverage
// name that fits its field.
#include "platform/gavexec/statecheck.h"

#include "platform/gvbase/session.h"

namespace {
constexpr std::size_t kCoverageNameMax = 128;  // the coverage field of the feature session

bool exactText(const std::vector<int32_t>& w, std::size_t pos, std::string& text) {
  return gvUnpackText(w, pos, text) == 0 && pos == w.size();
}

// The section's rule; an empty section is the receiver's default everywhere.
bool valid(int32_t tag, const std::vector<int32_t>& w, std::string& why) {
  std::string text;
  switch (tag) {
    case kSecMessages:
      if (w.size() > 1 || (w.size() == 1 && (w[0] < 0 || w[0] > 2))) {
        why = "message level " + (w.size() == 1 ? std::to_string(w[0]) : std::string("of ") +
                                                       std::to_string(w.size()) + " words");
        return false;
      }
      return true;
    case kSecWorkspace:
    case kSecCodePage:
      if (!w.empty() && !exactText(w, 0, text)) {
        why = tag == kSecWorkspace ? "workspace name" : "code page name";
        return false;
      }
      return true;
    case kSecCoverage:
      if (!w.empty() && (!exactText(w, 0, text) || text.size() > kCoverageNameMax)) {
        why = "coverage name";
        return false;
      }
      return true;
    case kSecIsp:
      if (w.size() > 1) {
        why = "ISP setting of " + std::to_string(w.size()) + " words";
        return false;
      }
      return true;
    case kSecLog:
      if (!w.empty() && !exactText(w, 1, text)) {
        why = "log name";
        return false;
      }
      return true;
    default:
      return true;  // the projection is read as it stands
  }
}
}  // namespace

bool stateValuesValid(const std::vector<int32_t>& env, std::string& why) {
  std::size_t pos = 0;
  for (int32_t tag = kSecMessages; tag <= kSecCodePage; ++tag) {
    if (env.size() - pos < 2 || env[pos] != tag || env[pos + 1] < 0 ||
        static_cast<std::size_t>(env[pos + 1]) > env.size() - pos - 2) {
      why = "section " + std::to_string(tag) + " out of order";
      return false;
    }
    std::size_t n = static_cast<std::size_t>(env[pos + 1]);
    std::vector<int32_t> w(env.begin() + static_cast<std::ptrdiff_t>(pos + 2),
                           env.begin() + static_cast<std::ptrdiff_t>(pos + 2 + n));
    if (!valid(tag, w, why)) return false;
    pos += 2 + n;
  }
  return true;
}
