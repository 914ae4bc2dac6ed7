// The display-class test shared by the screen-menu entries.
#pragma once

// Ends the command: "Invalid DCLASS %1%" under the routine's name.
[[noreturn]] void smgBadClass(const char* routine);
// True in class 2, false in class 1; any other class ends the command under the routine's name.
bool smgWindowed(const char* routine);
