// Serial ports as the digitizer opens them, on POSIX terminals: "COMn" is the device that
// $GAV_COMn names (else /dev/ttyS<n-1>), the port state maps onto termios and the read
// time-out onto VTIME. Opens never block: a port without carrier cannot hang the program.
#pragma once
#include <string>

#include "platform/win32/win32.h"

using HANDLE = WinHandle<struct KernelFileTag>;
inline const HANDLE INVALID_HANDLE_VALUE = HANDLE(-1);

inline constexpr DWORD GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD OPEN_EXISTING = 3, FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5, ERROR_GEN_FAILURE = 31;
inline constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2;
inline constexpr BYTE ONESTOPBIT = 0, TWOSTOPBITS = 2;

// The port settings the digitizer uses: speed, data bits, parity and stop bits.
struct DCB {
  DWORD DCBlength = sizeof(DCB);
  DWORD BaudRate = 0;
  BYTE ByteSize = 8;
  BYTE Parity = NOPARITY;
  BYTE StopBits = ONESTOPBIT;
};
// Time-outs in milliseconds. Only the read total constant is honoured (VTIME, tenths of a
// second, rounded up); reads return what has come when it runs out.
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout = 0;
  DWORD ReadTotalTimeoutMultiplier = 0;
  DWORD ReadTotalTimeoutConstant = 0;
  DWORD WriteTotalTimeoutMultiplier = 0;
  DWORD WriteTotalTimeoutConstant = 0;
};

// Opens an existing device for reading and writing (sharing, security and template are not
// used); INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templ);
BOOL GetCommState(HANDLE port, DCB* state);
// Raw mode with the given speed, size, parity and stop bits; FALSE for a speed or size the
// terminal does not have.
BOOL SetCommState(HANDLE port, DCB* state);
BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
// Reads up to n bytes; a time-out gives TRUE with 0 bytes read.
BOOL ReadFile(HANDLE port, void* buffer, DWORD n, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE port, const void* buffer, DWORD n, DWORD* written, void* overlapped);
BOOL CloseHandle(HANDLE port);
// The terminal settings that the last SetCommState applied. A pseudo-terminal keeps only
// part of them (Linux gives it 8 bits without parity whatever is asked), so tests read the
// size and parity asked for here.
struct termios;
const termios& gvSerialLastApplied();
// The device path that a port name opens ("COM2" -> $GAV_COM2 or /dev/ttyS1; others as given).
std::string gvSerialDevice(const char* name);
