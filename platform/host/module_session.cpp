/*
 * Runs the module as a separate process and talks to it only through signals. The constructor
 * attaches the caller as "host" and spawns the module, Handshake then fetches the algorithm, and
 * Unload ends the session. The destructor just kills a process that is still there, without a
 * destroy request.
 */
#include "platform/host/module_session.h"

namespace host {

ModuleSession::ModuleSession(SimHost& host, ose::EntryFn entry, std::string process_name)
    : host_(host) {
  self_ = ose::attach_current("host");
  module_ = ose::spawn(process_name.c_str(), entry);
}

ModuleSession::~ModuleSession() {
  if (module_) ose::kill(module_);
}

TravokAlgorithm* ModuleSession::Handshake(u32 timeout_ms) {
  ose::SIGNAL* sig = ose::alloc(sizeof(ose::PtrSignal), 3);
  // The module reads a ProgAPI pointer from the signal.
  sig->ptr_sig.ptr = static_cast<ProgAPI*>(&host_);
  ose::send(&sig, module_);
  // A selection list starts with its count: one signal wanted, number 3.
  static const ose::SIGSELECT kReply[] = {1, 3};
  ose::SIGNAL* reply = ose::receive_w_tmo(timeout_ms, kReply);
  if (!reply) return nullptr;
  alg_ = static_cast<TravokAlgorithm*>(reply->ptr_sig.ptr);
  ose::free_buf(&reply);
  return alg_;
}

bool ModuleSession::RequestDestroy(u32 timeout_ms) {
  ose::SIGNAL* sig = ose::alloc(4, 4);
  ose::send(&sig, module_);
  static const ose::SIGSELECT kAck[] = {1, 4};
  ose::SIGNAL* ack = ose::receive_w_tmo(timeout_ms, kAck);
  if (!ack) return false;
  ose::free_buf(&ack);
  alg_ = nullptr;
  return true;
}

bool ModuleSession::Unload(u32 timeout_ms) {
  bool ok = RequestDestroy(timeout_ms);
  ose::kill(module_);
  // Zero tells the destructor that the process is already gone.
  module_ = 0;
  return ok;
}

}  // namespace host
