// Small digitizer entries over DGINTF: a point, a tracked point, a key, a flush, a number
// typed on the tablet's key pad, and the configuration queries callers ask first.
#pragma once
#include <cstdint>

// Code 1: the device type (0 none, 1 serial tablet); 2: 1 when the second-digitizer flag is
// set, else 0; another code ends the command with "Invalid CODE (VALDG)".
int32_t VALDG(const int32_t& code);
// A point in point mode (operation 2), in tracking mode (5); a key only (3).
void DGCOR(double& x, double& y, int32_t& key);
void DGCORT(double& x, double& y, int32_t& key);
void DGKEY(int32_t& key);
// n = 1 drops pending input (operation 6); any other n waits for a tracking report (8).
void DGFLSH(const int32_t& n);
// A non-negative integer typed on the key pad: keys below 10 are digits (nine at most), 10
// ends the entry, keys above 10 delete the last digit. No key (a failed read) ends the entry.
void DGNUMB(int32_t& value);
