#include "alg/travok_algorithm.h"

#include <string>

#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"

namespace {
constexpr const char* kFile = "..\\TravokAlgorithm";

// Device-parameter fields the host may override with "SFSPCFY: <name>", in table order.
struct OverrideField {
  const char* name;
  unsigned offset;
  unsigned width;  // bits
};
constexpr OverrideField kOverrides[] = {
    {"manufacturer_id", 10, 16},  {"device_id", 12, 16},         {"voltage_vcc", 26, 16},
    {"voltage_vpp", 28, 16},      {"voltage_vih", 30, 16},       {"voltage_ref", 32, 16},
    {"reserved1", 48, 32},        {"reserved2", 52, 32},         {"reserved3", 56, 32},
    {"reserved4", 60, 32},        {"voltage_vcc_high", 64, 16},  {"voltage_vpp_high", 66, 16},
    {"voltage_vih_high", 68, 16}, {"voltage_vcc_low", 70, 16},   {"voltage_vpp_low", 72, 16},
    {"voltage_vih_low", 74, 16},  {"voltage_vcc_prog", 76, 16},  {"voltage_vpp_prog", 78, 16},
    {"voltage_vih_prog", 80, 16},
};
}  // namespace

// ---- TravokAlgorithm ----------------------------------------------------------------------------

TravokAlgorithm::TravokAlgorithm(DEVPARMS* parms, DEVPINS* pins)
    : TravokAlgorithm(parms, pins, AlgorithmTypes::ALGO_TYPE_TRAVOK, PROG_API_TYPE_DEFAULT) {}

TravokAlgorithm::TravokAlgorithm(DEVPARMS* parms, DEVPINS* pins,
                                 AlgorithmTypes::ALGO_TYPE_E type, PROG_API_TYPE_E api_type)
    : m_dev_parms_p(parms), m_dev_pins_p(pins), m_algo_type(type), m_api_type(api_type) {
  ose::dbg_printf("TravokAlgorithm Constructed\n");
}

FlashProgAPI* TravokAlgorithm::HostApi() const {
  return dynamic_cast<FlashProgAPI*>(m_prog_api_p);
}

void TravokAlgorithm::ProgApiPtrSet(ProgAPI* api) {
  m_prog_api_p = api;
  if (APITypeGet() == PROG_API_TYPE_FLASH) LM_Phapi::LMRegisterAPI(HostApi());
}

int TravokAlgorithm::Initialize() {
  FlashProgAPI* api = HostApi();
  if (!api) return 0;
  const u32 w0 = api->InfoWord1Get();
  const u32 w1 = api->GangBaseGet();
  m_host_info[0] = w0;
  m_host_info[1] = w1;
  m_host_info[2] = w0;
  m_host_info[3] = w1;
  m_host_info[4] = w0;
  m_host_info[5] = w1;
  m_host_info[6] = api->InfoWord3Get();
  m_host_info[7] = api->InfoWord4Get();
  ose::dbg_printf("TravokAlgorithm Initialized\n");
  return 0;
}

DEVPARMS* TravokAlgorithm::GetDevParms() { return m_dev_parms_p; }
DEVPINS* TravokAlgorithm::GetDevPins() { return m_dev_pins_p; }
u32 TravokAlgorithm::AlgoTypeGet() { return m_algo_type; }
PROG_API_TYPE_E TravokAlgorithm::APITypeGet() { return m_api_type; }

int TravokAlgorithm::PowerUp() {
  FlashProgAPI* api = HostApi();
  if (!api || !m_dev_parms_p) return 0;
  api->VccSet(m_dev_parms_p->voltage_vcc, 1);
  api->VppSet(m_dev_parms_p->voltage_vpp, 1);
  api->VihSet(m_dev_parms_p->voltage_vih, 1);
  return 0;
}

int TravokAlgorithm::PowerDown() {
  FlashProgAPI* api = HostApi();
  if (!api) return 0;
  api->VccSet(0, 1);
  api->VppSet(0, 1);
  api->VihSet(0, 1);
  return 0;
}

void TravokAlgorithm::AlgorithmDestruct(TravokAlgorithm* a) {
  if (!a) return;
  switch (a->AlgoTypeGet()) {
    case AlgorithmTypes::ALGO_TYPE_RIREDUR:
    case AlgorithmTypes::ALGO_TYPE_FAMILY8:
    case AlgorithmTypes::ALGO_TYPE_FAMILY9:
    case AlgorithmTypes::ALGO_TYPE_FAMILY10: {
      // A FlashAlg64-derived algorithm, reached from its TravokAlgorithm view.
      FlashAlg64* full = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(a));
      if (a->m_algo_type & AlgorithmTypes::ALGO_TYPE_IN_ALIGNED_BUF) {
        ose::dbg_printf("TravokAlg Destruct: manual delete from LM_Phapi buffer\n");
        full->~FlashAlg64();
        LM_Phapi::AlignedBufFree(full);
      } else {
        delete full;
      }
      break;
    }
    default:
      // Types 3, 4 and 6 belong to algorithm families this module does not contain.
      break;
  }
}

// ---- FlashAlg -----------------------------------------------------------------------------------

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors)
    : TravokAlgorithm(parms, pins, AlgorithmTypes::ALGO_TYPE_FLASH, PROG_API_TYPE_FLASH),
      m_dev_sectors_p(sectors) {}

void FlashAlg::ProgApiPtrSet(ProgAPI* api) {
  m_prog_api_p = api;
  m_flash_api_p = HostApi();
  if (APITypeGet() == PROG_API_TYPE_FLASH) LM_Phapi::LMRegisterAPI(m_flash_api_p);
}

int FlashAlg::Initialize() {
  TravokAlgorithm::Initialize();
  if (!m_flash_api_p) return 0;
  m_flash_api_p->LogWrite("FlashAlg:Initialize()\n");
  bool found = false;
  if (m_dev_parms_p) {
    u8* rec = reinterpret_cast<u8*>(m_dev_parms_p);
    for (const OverrideField& f : kOverrides) {
      const std::string name = std::string("SFSPCFY: ") + f.name;
      u32 v = 0;
      if (!m_flash_api_p->ParamValueGet(name.c_str(), &v)) continue;
      // The value is truncated to the width of its field.
      if (f.width == 16) store_be16(rec + f.offset, static_cast<u16>(v));
      else store_be32(rec + f.offset, v);
      found = true;
    }
  }
  if (found) m_flash_api_p->LogWrite("FlashAlg:Initialize(), some SFSPCFY value found\n");
  return 0;
}

int FlashAlg::NotSupported(int line, int result_if_returned) {
  if (FlashProgAPI* api = HostApi()) api->ErrorRaise(33, static_cast<u32>(line), kFile, nullptr);
  return result_if_returned;
}

int FlashAlg::PowerUp() { return NotSupported(__LINE__, 2); }
int FlashAlg::PowerDown() { return NotSupported(__LINE__, 2); }
int FlashAlg::IDCheck() { return NotSupported(__LINE__, 0); }
int FlashAlg::BlankCheck() { return NotSupported(__LINE__, 2); }
int FlashAlg::Erase() { return NotSupported(__LINE__, 2); }
int FlashAlg::Program() { return NotSupported(__LINE__, 2); }
int FlashAlg::Protect() { return NotSupported(__LINE__, 2); }
int FlashAlg::Verify() { return NotSupported(__LINE__, 2); }
DEVSECTORS* FlashAlg::GetDevSectors() { return m_dev_sectors_p; }
u32 FlashAlg::GetNumSectors() { return m_dev_parms_p ? u32{m_dev_parms_p->num_sectors} : 0; }
int FlashAlg::Read() { return NotSupported(__LINE__, 2); }
int FlashAlg::Function1(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg::Function2(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg::Function3(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg::Op1(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg::Op2(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg::Op3(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg::EraseBlock(int) { return NotSupported(__LINE__, 0); }
int FlashAlg::ProgramBlock(int) { return NotSupported(__LINE__, 0); }
int FlashAlg::ProtectBlock(int) { return NotSupported(__LINE__, 0); }

// ---- AlgImagePaging -----------------------------------------------------------------------------

bool AlgImagePaging::IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  return query == AlgorithmTypes::ALG_SUPPORT_BASIC;
}

// ---- FlashAlg64 ---------------------------------------------------------------------------------

int FlashAlg64::Program(ImagePageInfo&) { return NotSupported(__LINE__, 2); }
int FlashAlg64::Verify(ImagePageInfo&) { return NotSupported(__LINE__, 2); }
int FlashAlg64::VerifySecProt() { return NotSupported(__LINE__, 2); }
int FlashAlg64::Read(ImagePageInfo&) { return NotSupported(__LINE__, 2); }
int FlashAlg64::ReadSecProt() { return NotSupported(__LINE__, 2); }
int FlashAlg64::PowerUp() { return NotSupported(__LINE__, 2); }
int FlashAlg64::PowerDown() { return NotSupported(__LINE__, 2); }
int FlashAlg64::IDCheck() { return NotSupported(__LINE__, 0); }
int FlashAlg64::BlankCheck() { return NotSupported(__LINE__, 2); }
int FlashAlg64::Erase() { return NotSupported(__LINE__, 2); }
int FlashAlg64::Protect() { return NotSupported(__LINE__, 2); }
int FlashAlg64::Function1(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::Function2(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::Function3(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::Op1(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::Op2(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::Op3(void*, int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::EraseBlock(int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::ProgramBlock(int) { return NotSupported(__LINE__, 0); }
int FlashAlg64::ProtectBlock(int) { return NotSupported(__LINE__, 0); }
