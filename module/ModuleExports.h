#pragma once
// The three functions the host calls, in this order: DBSync once its own
// session is open, Ex_F_RBalancoPatrimonialFinanceiro for each balance sheet
// the user asks for, LibExit before unloading. On 32-bit x86 the arguments
// travel in registers (EAX, EDX, ECX); elsewhere the platform's C convention
// with the same order.
#include <cstdint>

#if defined(__i386__)
#define ZELTO_REGISTER_CALL __attribute__((regparm(3)))
#else
#define ZELTO_REGISTER_CALL
#endif

extern "C" {

// second: the host's open session (a zelto::db::Connection*); first and third are ignored.
ZELTO_REGISTER_CALL void DBSync(std::uint32_t ignored, void* session, std::uint32_t ignoredToo);
// modal: only the low byte counts (0 false, anything else true).
ZELTO_REGISTER_CALL void Ex_F_RBalancoPatrimonialFinanceiro(std::uint32_t ignored,
                                                            std::uint32_t modal,
                                                            std::uint32_t unused);
ZELTO_REGISTER_CALL void LibExit();

using DBSyncFn = ZELTO_REGISTER_CALL void (*)(std::uint32_t, void*, std::uint32_t);
using ExFormFn = ZELTO_REGISTER_CALL void (*)(std::uint32_t, std::uint32_t, std::uint32_t);
using LibExitFn = ZELTO_REGISTER_CALL void (*)();
}
