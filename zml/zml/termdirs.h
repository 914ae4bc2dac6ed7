// The terminal, display, menu and thread directives.
#pragma once
#include <cstdint>

void ADTERM(int32_t& status);
void ADFULL(int32_t& status);
void ADPOPU(int32_t& status);
void ADDALI(int32_t& status);
void ADPAUS(int32_t& status);
void ADMENU(int32_t& status);
void ADTHRD(int32_t& status);
void ADENABLE(int32_t& status);
