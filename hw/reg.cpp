#include "hw/reg.h"

#include <cstdio>
#include <cstdlib>

namespace hw {
namespace detail {
IBus* g_bus = nullptr;

void no_bus() {
  std::fprintf(stderr, "hw: register access with no bus installed\n");
  std::abort();
}
}  // namespace detail

namespace {
ISpecialRegs* g_spr = nullptr;
}  // namespace

void set_bus(IBus* b) { detail::g_bus = b; }
IBus* current_bus() { return detail::g_bus; }

void set_special_regs(ISpecialRegs* s) { g_spr = s; }
u32 mfspr(int spr) { return g_spr ? g_spr->spr(spr) : 0; }
u32 mfpvr() { return g_spr ? g_spr->pvr() : 0; }

void spin(u32 iterations) {
  // No real time passes on this host; the simulated hardware counts polls, not loop turns.
  static_cast<void>(iterations);
}

}  // namespace hw
