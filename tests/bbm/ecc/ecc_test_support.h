// Small helpers shared by the codec tests.
#pragma once

#include <utility>

#include "hw/lm_phapi.h"
#include "platform/host/sim_host.h"

namespace ecc_test {

// Runs f and returns the host error it raised; number 0 when it raised none.
template <class F>
host::HostError raised(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const host::HostError& e) {
    return e;
  }
  return host::HostError(0, 0, "", "");
}

// A host that the codecs' free functions raise their errors toward, registered for one test.
class RegisteredHost {
 public:
  RegisteredHost() { LM_Phapi::m_flashapi_p = &host; }
  ~RegisteredHost() { LM_Phapi::m_flashapi_p = nullptr; }
  RegisteredHost(const RegisteredHost&) = delete;
  RegisteredHost& operator=(const RegisteredHost&) = delete;
  host::SimHost host;
};

}  // namespace ecc_test
