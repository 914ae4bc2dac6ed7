// Big-endian swap routines of the base library (over the byte codec of bytes.h), named after
// what they convert: xxBN from big-endian to native, xxNB back. Each converts the first count
// values of the buffer in place (never more than the buffer holds) or one value. The GN/NG pair converts stored z values;
// here they are big-endian IEEE floats like every other number.
#pragma once
#include <cstdint>
#include <span>

void SWI4BN(std::span<int32_t> values, int32_t count);
void SWI4NB(std::span<int32_t> values, int32_t count);
void SWR4BN(std::span<float> values, int32_t count);
void SWR4NB(std::span<float> values, int32_t count);
void SWD8BN(std::span<double> values, int32_t count);
void SWD8NB(std::span<double> values, int32_t count);
void SWR4GN(std::span<float> values, int32_t count);
void SWR4NG(std::span<float> values, int32_t count);

void SWI4BN(int32_t& value);
void SWI4NB(int32_t& value);
void SWR4BN(float& value);
void SWR4NB(float& value);
void SWD8BN(double& value);
void SWD8NB(double& value);
void SWR4GN(float& value);
void SWR4NG(float& value);
