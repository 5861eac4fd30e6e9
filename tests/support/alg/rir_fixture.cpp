#include "support/alg/rir_fixture.h"

#include "entry/device_definition.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"

namespace testing_support {

sim::NandConfig BuiltInNandConfig() {
  sim::NandConfig c;
  c.main_words = device::alg_params.main_size;
  c.spare_words = device::alg_params.spare_size;
  c.pages_per_block = device::alg_params.pages_per_block;
  c.blocks_per_die = device::alg_params.blocks;
  c.bus_width = device::_parms.data_width;
  c.column_cycles = 2;
  c.row_cycles = 3;
  c.large_page = true;
  c.die_ce_pins = {device::alg_params.pinCE};
  c.id = {device::_parms.manufacturer_id, device::_parms.device_id};
  c.mark_offset = 0;
  c.mark_pages = {0, 1};
  return c;
}

void SetBuiltInParams(host::SimHost& host) {
  host.set_param("Bad block handling type", 1);
  host.set_param("SFSPCFY: reserved1", 0x8000);
  host.set_param("SFSPCFY: reserved2", 0x1);
  host.set_param("SFSPCFY: reserved3", 0);
  host.set_param("SFSPCFY: reserved4", 0);
}

RirRig::RirRig(const sim::NandConfig& cfg)
    : parms(device::_parms), pins(device::_pins), sects(device::_sects),
      params(device::alg_params) {
  // The records describe the devices in the sockets: their page geometry and bus width.
  parms.data_width = static_cast<u8>(cfg.bus_width);
  params.main_size = cfg.main_words;
  params.spare_size = cfg.spare_words;
  params.pages_per_block = cfg.pages_per_block;
  board.install();
  board.insert_all(cfg);
  host.attach_hardware(&board);
  SetBuiltInParams(host);
}

RirRig::~RirRig() {
  const bool had_algorithm = alg_ != nullptr;
  Destroy();
  // Whatever the algorithm took from the host's memory it gives back when it is destroyed.
  if (had_algorithm) {
    EXPECT_EQ(host.outstanding_allocations(), 0u) << "host memory not given back";
  }
  LM_Phapi::ResetModuleState();
  RirEdur::ResetModuleState();
  board.uninstall();
}

RirEdur* RirRig::Create(NAND_OTP_Info* otp, NandDieInfo* dies) {
  Destroy();
  alg_ = (otp || dies)
             ? RirEdur::CreateObj(&parms, &pins, &sects, &params, otp, dies, 0, 0, 0, 0, 0, false)
             : RirEdur::CreateObj(&parms, &pins, &sects, &params, 0, 0, 0, 0, 0, false);
  if (alg_) alg_->ProgApiPtrSet(&host);
  return alg_;
}

void RirRig::Destroy() {
  if (!alg_) return;
  TravokAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(alg_));
  alg_ = nullptr;
}

RirEdur& RirRig::alg() {
  if (!alg_) throw std::logic_error("RirRig: no algorithm; call Create() first");
  return *alg_;
}

void RirRig::StartJob() {
  if (!alg_) {
    ASSERT_NE(Create(), nullptr);
  }
  const OpResult init = Initialize();
  ASSERT_TRUE(init.ok()) << "Initialize: " << init.code << " " << init.error_text();
  const OpResult up = PowerUp();
  ASSERT_TRUE(up.ok()) << "PowerUp: " << up.code << " " << up.error_text();
}

void RirRig::AddBadBlocks(int socket, std::initializer_list<u32> blocks) {
  for (u32 b : blocks) dut(socket).add_factory_bad_block(b);
}

ImagePageInfo RirRig::Window(std::vector<u8>& bytes, u64 offset, u32 firstBlock,
                             u32 blockCount) {
  ImagePageInfo info;
  info.SetWindow(bytes.data(), bytes.size());
  info.SetImageOffset(offset);
  info.firstBlock = firstBlock;
  info.blockCount = blockCount;
  return info;
}

void RirEdurTest::SetUp() {
  ose::console_clear();
  ASSERT_NE(rig.Create(), nullptr);
}

}  // namespace testing_support
