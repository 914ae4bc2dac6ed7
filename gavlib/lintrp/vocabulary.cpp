// Vocabularies and the keyword lookup by unique abbreviation. Each list is sorted, so a keyword
// equal to the word comes before the longer keywords that begin with it: an exact match wins.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "gavlib/lintrp/lntstate.h"

using namespace lintrp_detail;

namespace {
// Keywords coded 1000 or more lie outside a restricted lookup, except the band 8000 to 8999.
bool eligible(const Keyword& k, int32_t full) {
  return full != 0 || k.code < 1000 || (k.code >= 8000 && k.code <= 8999);
}

bool beginsWith(const Keyword& k, const char* w, int32_t n) {
  return std::memcmp(k.word.data(), w, static_cast<std::size_t>(n)) == 0;
}

// Index of the first keyword whose first n characters are not less than the word.
std::size_t lowerBound(const std::vector<Keyword>& list, const char* w, int32_t n) {
  return static_cast<std::size_t>(
      std::lower_bound(list.begin(), list.end(), w,
                       [n](const Keyword& k, const char* word) {
                         return std::memcmp(k.word.data(), word, static_cast<std::size_t>(n)) < 0;
                       }) -
      list.begin());
}

std::vector<Keyword> build(std::span<const VocWord> words) {
  std::vector<Keyword> out;
  out.reserve(words.size());
  for (const VocWord& w : words) {
    Keyword k;
    k.word.fill(' ');
    std::size_t n = w.word ? std::min<std::size_t>(std::strlen(w.word), 16) : 0;
    for (std::size_t i = 0; i < n; ++i)
      k.word[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(w.word[i])));
    k.length = lastNonBlank(k.word.data(), 16);
    k.code = w.code;
    out.push_back(k);
  }
  std::stable_sort(out.begin(), out.end(), [](const Keyword& a, const Keyword& b) {
    return std::memcmp(a.word.data(), b.word.data(), 16) < 0;
  });
  return out;
}
}  // namespace

void lntSetVocabulary(int32_t n, std::span<const VocWord> first, std::span<const VocWord> second) {
  if (n != 1 && n != 2) return;
  Vocabulary& v = lnt().voc[n - 1];
  v.first = build(first);
  v.second = build(second);
}

void FNDVOC(CText word, int32_t full, int32_t& code, int32_t& status) {
  code = 0;
  status = -1;
  LntState& L = lnt();
  if (L.active != 1 && L.active != 2) return;
  const Vocabulary& v = L.voc[L.active - 1];
  std::array<char, 16> w;
  w.fill(' ');
  int32_t n = static_cast<int32_t>(std::min<std::size_t>(Field::len(word), 16));
  std::copy_n(word.data(), n, w.data());
  if (n == 0) return;

  bool candidate = false, ambiguous = false;
  int32_t candidateCode = 0;
  for (std::size_t i = lowerBound(v.first, w.data(), n);
       i < v.first.size() && beginsWith(v.first[i], w.data(), n); ++i) {
    const Keyword& k = v.first[i];
    if (!eligible(k, full)) continue;
    if (k.length == n) {
      code = k.code;
      status = 0;
      return;
    }
    if (candidate) {
      ambiguous = true;
      break;
    }
    candidate = true;
    candidateCode = k.code;
  }
  // The second list answers exact words only, and before an abbreviation of the first.
  for (std::size_t i = lowerBound(v.second, w.data(), n);
       i < v.second.size() && beginsWith(v.second[i], w.data(), n); ++i) {
    const Keyword& k = v.second[i];
    if (eligible(k, full) && k.length == n) {
      code = k.code;
      status = 0;
      return;
    }
  }
  if (ambiguous) {
    status = -2;
  } else if (candidate) {
    code = candidateCode;
    status = 0;
  }
}

void LNTVOC(int32_t n) {
  LntState& L = lnt();
  if (n == -1) {
    L.active = L.saved != 0 ? L.saved : 1;
    L.saved = 0;
  } else if (n < -1) {
    L.saved = L.active;
    L.active = -n;
  } else {
    L.active = n;
  }
}

int32_t NVW() {
  LntState& L = lnt();
  if (L.active != 1 && L.active != 2) return 0;
  return static_cast<int32_t>(L.voc[L.active - 1].first.size());
}

int32_t lntActiveVocabulary() { return lnt().active; }
