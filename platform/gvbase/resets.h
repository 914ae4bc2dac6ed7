// One reset for the process state. Each named static block registers the routine that puts it
// back to its start-up value, once, from the file that owns the block; tests call
// gvResetProcessState() in place of a hand-kept chain of resets. A reset restores only its own
// block and does not rely on another having run first (the order is the registration order,
// which follows the link order).
#pragma once
#include <string>
#include <vector>

using ResetFn = void (*)();

// Registers the reset under its block's name; a second registration of a name replaces the
// routine and keeps its place.
void gvRegisterReset(const char* name, ResetFn fn);
// Runs every registered reset.
void gvResetProcessState();
// The registered names, in the order the resets run.
std::vector<std::string> gvResetNames();

struct ResetRegistration {
  ResetRegistration(const char* name, ResetFn fn) { gvRegisterReset(name, fn); }
};
// At namespace scope in the file that defines the block and its reset.
#define GAV_REGISTER_RESET(name, fn) \
  static const ResetRegistration gavReset_##fn { name, &fn }
