// The load module's main process: the handshake with the host over signals 3 and 4.
#include "alg/rir_edur.h"
#include "entry/device_definition.h"
#include "entry/lm_entry.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"

namespace {

AlgoCreateFn g_create_hook = nullptr;

constexpr ose::SIGSELECT kProgApiSignal = 3;
constexpr ose::SIGSELECT kDestroySignal = 4;

// The device's NAND algorithm, built from the device definition's records.
TravokAlgorithm* CreateDeviceAlgorithm() {
  RirEdur* alg = RirEdur::CreateObj(&device::_parms, &device::_pins, &device::_sects,
                                    &device::alg_params, 0, 0, 0, 0, 0, false);
  if (!alg) return nullptr;
  return static_cast<FlashAlg*>(alg);
}

}  // namespace

void SetAlgoCreateHook(AlgoCreateFn fn) { g_create_hook = fn; }

TravokAlgorithm* AlgoCreate() {
  if (g_create_hook) return g_create_hook();
  return CreateDeviceAlgorithm();
}

void LmAlgInit() {
  TravokAlgorithm* alg = AlgoCreate();
  // Without an algorithm the handshake is skipped: a signal 3 then reaches the loop below, is
  // logged as unknown and gets no reply.
  if (!alg) {
    ose::dbg_printf("LmAlgInit():  Unable to create algorithm.\n");
  } else {
    // The first element of a selection list is its count, so this receive waits for signal 3
    // alone; a destroy signal sent earlier stays queued until the loop below.
    static const ose::SIGSELECT kOnlyProgApi[] = {1, kProgApiSignal};
    ose::SIGNAL* sig = ose::receive(kOnlyProgApi);
    if (sig->sig_no == kProgApiSignal) {
      ose::dbg_printf("LmAlgInit():  Received ptr to ProgAPI\n");
      alg->ProgApiPtrSet(static_cast<ProgAPI*>(sig->ptr_sig.ptr));
      ose::SIGNAL* reply = ose::alloc(sizeof(ose::PtrSignal), kProgApiSignal);
      reply->ptr_sig.ptr = alg;
      // The address to reply to comes out of sig, which is why sig is freed only after the reply
      // has gone.
      ose::send(&reply, ose::sender(&sig));
      ose::dbg_printf("LmAlgInit():  Sent ptr to TravokAlgorithm.\n");
    } else {
      ose::dbg_printf("LmAlgInit():  Received unknown signal.\n");
    }
    ose::free_buf(&sig);
  }

  // A count of zero selects every signal.
  static const ose::SIGSELECT kAny[] = {0};
  for (;;) {
    ose::SIGNAL* sig = ose::receive(kAny);
    if (sig->sig_no == kDestroySignal) {
      // alg is null after a failed creation or an earlier destroy, so a repeated destroy signal
      // destructs nothing but is still acknowledged.
      if (alg) {
        TravokAlgorithm::AlgorithmDestruct(alg);
        alg = nullptr;
      }
      ose::SIGNAL* ack = ose::alloc(4, kDestroySignal);
      ose::send(&ack, ose::sender(&sig));
    } else {
      ose::dbg_printf("LmAlgInit(): Received unknown signal\n");
    }
    ose::free_buf(&sig);
  }
}

void lm_alg_main() {
  LmAlgInit();
  for (;;) {
    static const ose::SIGSELECT kNone[] = {1, 0xFFFFFFFFu};
    ose::SIGNAL* s = ose::receive(kNone);  // not reached: LmAlgInit never returns
    ose::free_buf(&s);
  }
}

void LmModuleReset() {
  // The hook goes too, so a driver that wants one must set it again after each reset.
  g_create_hook = nullptr;
  LM_Phapi::ResetModuleState();
  RirEdur::ResetModuleState();
}
