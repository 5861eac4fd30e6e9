// nandprog: drives the load module as the programmer's host software does.
//
// This first form loads the module on the simulated programmer, does the signal handshake,
// initialises the algorithm and unloads it again, printing the debug console.
#include <cstdio>

#include "entry/lm_entry.h"
#include "platform/host/module_session.h"
#include "platform/host/sim_host.h"
#include "platform/ose/ose.h"
#include "platform/sim/board.h"

int main() {
  ose::set_console_echo(false);
  sim::Board board;
  board.install();
  host::SimHost host;
  host.set_log_echo(false);

  int status = 0;
  {
    host::ModuleSession session(host, lm_alg_main);
    TravokAlgorithm* alg = session.Handshake();
    if (!alg) {
      std::fprintf(stderr, "nandprog: the module did not answer the handshake\n");
      status = 2;
    } else {
      try {
        alg->Initialize();
      } catch (const host::HostError& e) {
        std::fprintf(stderr, "nandprog: Initialize: %s\n", e.what());
        status = 2;
      }
      if (!session.Unload()) status = 2;
    }
  }
  std::fputs("--- debug console ---\n", stdout);
  std::fputs(ose::console_text().c_str(), stdout);
  std::fputs("--- event log ---\n", stdout);
  std::fputs(host.log_text().c_str(), stdout);
  return status;
}
