#include "gavlib/vxlib/vxquery.h"

#include <algorithm>

#include "vaultix/query.h"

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
  answer.erase(answer.find_last_not_of(' ') + 1);
}
