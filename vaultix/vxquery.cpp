/*
 * Both overloads pass six names to vx_query as NUL-terminated strings, with a buffer that has room
 * for a closing NUL. The padded form hands on the caller's sub-code and stores the answer whatever
 * the status. The string form derives the sub-code from its names and empties the answer on a
 * non-zero status.
 */
#include "vaultix/vxquery.h"

#include <algorithm>

#include "vaultix/query.h"

void VXQURY(const int32_t& code, const int32_t& sub, CText n1, CText n2, CText n3, CText n4, CText n5, CText n6,
            const int32_t& max, Text answer, int32_t& status) {
  // A max of 9000 with an 80-character field becomes 80.
  int32_t m = std::min<int32_t>(max > 4095 ? 4096 : max, static_cast<int32_t>(answer.size()));
  std::string texts[6] = {Field::str(n1), Field::str(n2), Field::str(n3), Field::str(n4), Field::str(n5), Field::str(n6)};
  const char* names[6];
  for (int i = 0; i < 6; ++i) names[i] = texts[i].c_str();
  std::vector<char> buf(static_cast<std::size_t>(std::max(m, 0)) + 1, '\0');
  status = vx_query(code, sub, names, m, buf.data());
  Field::set(answer, buf.data());
}

void VXQURY(int32_t code, const std::vector<std::string>& names, std::string& answer, int32_t& status) {
  std::string texts[6];
  const char* ptrs[6];
  for (std::size_t i = 0; i < 6; ++i) {
    if (i < names.size()) texts[i] = names[i];
    ptrs[i] = texts[i].c_str();
  }
  // Names left blank at the end are not given: "parcels" with no pattern asks for every
  // library, "parcels.P*" for those its wild card matches.
  std::size_t count = std::min<std::size_t>(names.size(), 6);
  while (count > 0 && (texts[count - 1].empty() || texts[count - 1][0] == ' ')) --count;
  std::vector<char> buf(4097, '\0');
  status = vx_query(code, static_cast<int32_t>(count), ptrs, 4096, buf.data());
  answer = status == 0 ? std::string(buf.data()) : std::string();
  // For an all-blank answer the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  answer.erase(answer.find_last_not_of(' ') + 1);
}
