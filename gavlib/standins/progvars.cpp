// Fixed answers of the absent program-variable module.
#include "gavlib/standins/progvars.h"

namespace progvars {

void DUMPV1(CText, int32_t& handle) { handle = 0; }
void DUMPV2(const int32_t&, Text value, int32_t& length) {
  Field::blank(value);
  length = 0;
}
void DUMPV3(CText, CText) {}
void DUMPV4() {}
void DUMPV5(CText) {}

}  // namespace progvars
