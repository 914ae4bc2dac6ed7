#include "gavlib/vxlib/vxquery.h"

void VXQURY(int32_t, const std::vector<std::string>&, std::string& answer, int32_t& status) {
  answer.clear();
  status = 0;
}
