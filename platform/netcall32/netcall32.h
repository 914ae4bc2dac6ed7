// The remote-procedure transport: ONC RPC over TCP through libtirpc. A server is addressed by
// host, program number and version; arguments and results are zero-terminated texts.
//
// Servers of this system (the dispatcher and the test servers) run without a port mapper: they
// take a program number in the transient range whose low 16 bits are their TCP port
// (gvProgramForPort). A client for such a number connects to that port directly; any other
// number is looked up through the host's port mapper.
#pragma once
#include <cstdint>
#include <string>

using NcClient = struct __rpc_client*;

// Initialises the transport once per process (ordinal 129).
void ncInit();
// A client for host, program and version over "tcp"; null on failure (ordinal 54).
NcClient ncCreate(const char* host, uint32_t prog, uint32_t vers);
// Prints why the last creation failed after the prefix (ordinal 142).
void ncPrintCreateError(const char* prefix);
// Calls a procedure with a text argument (null: no data) into a text result of at most
// resultLen-1 characters (null: no data); 0 is success, 5 a time-out (ordinal 52).
int32_t ncCall(NcClient c, uint32_t proc, const char* arg, char* result, int32_t resultLen, long seconds,
               long micros);
// Prints the last call error of a client after the prefix (ordinal 143).
void ncPrintCallError(NcClient c, const char* prefix);
// Sets a client's total time-out (ordinal 53, code 1).
void ncSetTimeout(NcClient c, long seconds, long micros);
// Destroys a client (ordinal 55).
void ncDestroy(NcClient c);
// The last error text of a creation or call, as printed.
const std::string& ncLastError();

#ifdef GAV_NETCALL_XDR
#include <rpc/rpc.h>
// libtirpc declares its encoders without parameters; the cast goes through a plain function
// pointer type.
inline const xdrproc_t kXdrText = reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_wrapstring));
inline const xdrproc_t kXdrVoid = reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void));
#endif

constexpr uint32_t kNcPortPrograms = 0x40000000u;
inline uint32_t gvProgramForPort(uint16_t port) { return kNcPortPrograms | port; }
