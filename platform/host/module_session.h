// Loads the module as the host does: starts its main process, hands it the programming
// interface over signal 3, receives the algorithm, and on unload sends signal 4 and stops the
// process.
#pragma once

#include <string>

#include "alg/travok_algorithm.h"
#include "platform/host/sim_host.h"
#include "platform/ose/ose.h"

namespace host {

class ModuleSession {
 public:
  // `entry` is the module's main-process entry (lm_alg_main).
  ModuleSession(SimHost& host, ose::EntryFn entry, std::string process_name = "4827705A");
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Sends signal 3 with the host interface and waits for the reply (real time, `timeout_ms`).
  // Returns the algorithm, or null when the module did not answer.
  TravokAlgorithm* Handshake(u32 timeout_ms = 5000);
  TravokAlgorithm* algorithm() const { return alg_; }
  // Sends signal 4 and waits for the 4-byte acknowledgement; false when none came.
  bool RequestDestroy(u32 timeout_ms = 5000);
  // RequestDestroy, then stops the main process.
  bool Unload(u32 timeout_ms = 5000);

  ose::PROCESS module_pid() const { return module_; }
  ose::PROCESS host_pid() const { return self_; }

 private:
  SimHost& host_;
  ose::PROCESS self_ = 0;
  ose::PROCESS module_ = 0;
  TravokAlgorithm* alg_ = nullptr;
};

}  // namespace host
