// The values of a command environment checked as the commands' receivers check them, so that
// gavexec never hands on a state that every command would refuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// True when every section of the environment (seven sections in order, as splitReply and
// loadSession take them) holds values its receiver accepts; otherwise false with the section
// and the value in `why`.
bool stateValuesValid(const std::vector<int32_t>& env, std::string& why);
