// The RirEdur object: creation in the aligned pool, the constructors and their errors, the
// default mark position, destruction and the small operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "support/alg/rir_fixture.h"

namespace {

using testing_support::RirRig;
using testing_support::RunOp;

bool ConsoleHas(const std::string& text) {
  return ose::console_text().find(text) != std::string::npos;
}

TEST(RirEdurObject, CreateObjBuildsTheObjectInThePoolAndDestructionGivesEverythingBack) {
  RirRig rig;
  ASSERT_EQ(LM_Phapi::AlignedBufInUse(), 0);
  RirEdur* r = rig.Create();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(RirEdur), 0u);
  EXPECT_EQ(r->AlgoTypeGet(), u32{AlgorithmTypes::ALGO_TYPE_RIREDUR});
  EXPECT_EQ(r->m_algo_type, AlgorithmTypes::ALGO_TYPE_RIREDUR | 0x80000000u);
  EXPECT_EQ(r->m_DevBlocks, 2048u);
  EXPECT_EQ(r->m_PageSize, 4352u);
  EXPECT_EQ(r->m_PageBytes, 4352u);
  EXPECT_EQ(r->m_pinCE, 8u);
  EXPECT_EQ(r->m_pinCtl3, 0xBCu);

  // A whole job takes the bus object and the scheme from the pool and host memory; destruction
  // gives all of it back.
  rig.StartJob();
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 3);
  EXPECT_GT(rig.host.outstanding_allocations(), 0u);
  ose::console_clear();
  rig.Destroy();
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
  EXPECT_EQ(rig.host.outstanding_allocations(), 0u);
  EXPECT_TRUE(ConsoleHas("RirEdur dtor\n"));
  EXPECT_TRUE(ConsoleHas("BadBlockMgr: dtor\n"));
}

TEST(RirEdurObject, ARefusedBufferGivesNoObject) {
  RirRig rig;
  while (LM_Phapi::AlignedBufInUse() < LM_Phapi::kPoolBoundaries - 1) LM_Phapi::AlignedBufGet(4);
  ose::console_clear();
  EXPECT_EQ(rig.Create(), nullptr);
  EXPECT_FALSE(ConsoleHas("RirEdur CtorInit"));
  while (LM_Phapi::AlignedBufInUse() > 0) LM_Phapi::AlignedBufFree(nullptr);
}

// Option word 1, bus width and 8-bit marking decide the mark position and the compare mask.
TEST(RirEdurObject, DefaultMarkPositionAndMask) {
  struct Case {
    u32 word1;
    u8 width;
    bool use8Bit;
    u32 offset;
    u16 mask;
  };
  const Case cases[] = {
      {0x8000, 8, false, 0, 0xFF00},  {0x8000 | 37, 8, false, 37, 0xFF00},
      {0, 8, false, 5, 0xFF00},       {0, 16, true, 2, 0},
      {0, 16, false, 0, 0},           {0x8000 | 3, 16, true, 3, 0},
  };
  for (const Case& c : cases) {
    RirRig rig;
    rig.parms.reserved1 = c.word1;
    rig.parms.data_width = c.width;
    RirEdur* r = RirEdur::CreateObj(&rig.parms, &rig.pins, &rig.sects, &rig.params, 0, 0, 0, 0,
                                    0, c.use8Bit);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_BadBlkmarkOffset, c.offset) << c.word1 << " x" << int{c.width};
    EXPECT_EQ(r->m_DefaultMarkMask, c.mask) << c.word1 << " x" << int{c.width};
    EXPECT_EQ(r->m_PageBytes, 4352u * (c.width / 8u));
    TravokAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(r));
  }
}

TEST(RirEdurObject, FormsTakeTheirRecordsAndDieSplitNumbers) {
  RirRig rig;
  NAND_OTP_Info otp{};
  NandDieInfo dies[1] = {{{0xAC, 8, 0, 2047}}};
  RirEdur* r = RirEdur::CreateObj(&rig.parms, &rig.pins, &rig.sects, &rig.params, &otp, dies, 1,
                                  2, 3, 4, 5, true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_pOtpInfo, &otp);
  EXPECT_EQ(r->m_pDieInfo, dies);
  EXPECT_EQ(r->GetDevSectors(), &rig.sects);
  EXPECT_EQ(r->m_DieAreaStart, 1u);
  EXPECT_EQ(r->m_DieImgStart, 2u);
  EXPECT_EQ(r->m_DieAreaEnd, 3u);
  EXPECT_EQ(r->m_DieImgEnd, 4u);
  EXPECT_EQ(r->m_WholeMaxSize, 5u);
  EXPECT_TRUE(r->m_bUse8BitBadBlockMarking);
  TravokAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(r));

  DEVSECTORGROUPS groups{};
  DEVPARMS_64 parms64{};
  r = RirEdur::CreateObj(&rig.parms, &rig.pins, &groups, &rig.params, nullptr, nullptr, &parms64,
                         AlgorithmTypes::ALGO_TYPE_FAMILY8, 0, 0, 0x100000000ull, 0, 0, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AlgoTypeGet(), u32{AlgorithmTypes::ALGO_TYPE_FAMILY8});
  EXPECT_EQ(r->GetDevSectorGroups(), &groups);
  EXPECT_EQ(r->GetDevParms64(), &parms64);
  EXPECT_EQ(r->GetDevSectors(), nullptr);
  EXPECT_EQ(r->m_DieAreaEnd, 0x100000000ull);
  TravokAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(r));
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
}

TEST(RirEdurObject, OlderParameterSetTakesTheBuiltInPinsOnAListedAdapter) {
  RirRig rig;
  rig.parms.adapter = RirEdur::kDefaultPinAdapters[3];
  RirEdurParams old{2048, 2048, 64, 40, 4096, 256, 6, 10000, 10000};
  RirEdur* r = RirEdur::CreateObj(&rig.parms, &rig.pins, &rig.sects, &old, false);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->m_bDefaultPins);
  EXPECT_EQ(r->m_pinCE, 8u);
  EXPECT_EQ(r->m_pinCtl1, 0xA6u);
  EXPECT_EQ(r->m_pinCtl2, 0xA7u);
  EXPECT_EQ(r->m_pinCtl3, 0xA5u);
  EXPECT_EQ(r->m_pinCtl4, 0xA4u);
  EXPECT_EQ(r->m_pinSE, 0xA9u);
  EXPECT_EQ(r->m_WholeMaxSize, 0u);
  TravokAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(r));
}

// A construction error with a registered host is raised at once, and the pool element goes
// back; the module creates its algorithm before the host is there, so then the error is printed
// and raised at Initialize.
TEST(RirEdurObject, ConstructionErrorsReachTheHost) {
  struct Case {
    const char* what;
    u32 adapter;
    u32 pinSE;
    bool older;
    const char* text;
  };
  const Case cases[] = {
      {"Kelvo", RirEdur::kKelvoAdapter, 0, false, "m_pinSE must be A9 on adapter Kelvo"},
      {"older set", 99, 0, true, "Obsolete ctor used; please use Parameterset with Pins"},
  };
  RirEdurParams old{2048, 2048, 64, 40, 4096, 256, 6, 10000, 10000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RirRig rig;
    rig.parms.adapter = c.adapter;
    rig.params.pinSE = c.pinSE;
    auto create = [&] {
      return c.older
                 ? RirEdur::CreateObj(&rig.parms, &rig.pins, &rig.sects, &old, false)
                 : RirEdur::CreateObj(&rig.parms, &rig.pins, &rig.sects, &rig.params, 0, 0, 0,
                                      0, 0, false);
    };

    LM_Phapi::LMRegisterAPI(&rig.host);
    const testing_support::OpResult now = RunOp([&] { return create() != nullptr; });
    EXPECT_EQ(now.error_number(), 552u);
    EXPECT_EQ(now.error_text(), c.text);
    EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);

    LM_Phapi::ResetModuleState();
    ose::console_clear();
    RirEdur* r = create();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(ConsoleHas(std::string("Error at ..\\RirEdur line ")));
    EXPECT_TRUE(ConsoleHas(c.text));
    r->ProgApiPtrSet(&rig.host);
    const testing_support::OpResult init = RunOp([&] { return r->Initialize(); });
    EXPECT_EQ(init.error_number(), 552u);
    EXPECT_EQ(init.error_text(), c.text);
    TravokAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(r));
  }
}

TEST(RirEdurObject, KelvoAdapterWithPinA9Constructs) {
  RirRig rig;
  rig.parms.adapter = RirEdur::kKelvoAdapter;
  rig.params.pinSE = 0xA9;
  LM_Phapi::LMRegisterAPI(&rig.host);
  rig.Create();
  ASSERT_TRUE(rig.created());
  EXPECT_TRUE(rig.Initialize().ok());
}

TEST(RirEdurObject, SmallOperations) {
  RirRig rig;
  ASSERT_NE(rig.Create(), nullptr);
  RirEdur& r = rig.alg();
  void* out = &r;
  EXPECT_TRUE(r.IsSupported(AlgorithmTypes::ALG_SUPPORT_BASIC, &out));
  EXPECT_EQ(out, nullptr);
  out = &r;
  EXPECT_FALSE(r.IsSupported(AlgorithmTypes::ALG_SUPPORT_1, &out));
  EXPECT_EQ(out, nullptr);
  // The mass-storage query needs the bus object.
  EXPECT_EQ(RunOp([&] { return r.IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr); })
                .error_number(),
            552u);

  ASSERT_TRUE(rig.Initialize().ok());
  EXPECT_FALSE(r.IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr));  // 0xF116: no ZV
  ose::console_clear();
  EXPECT_EQ(r.Protect(), 0);
  EXPECT_TRUE(ConsoleHas("RirEdur::Protect()\n"));
  EXPECT_EQ(r.VerifySecProt(), 0);
  EXPECT_EQ(r.ReadSecProt(), 0);
  EXPECT_EQ(r.QueryExpOnChipECCState(5), 0u);
  r.m_bHardwareECC = true;
  EXPECT_EQ(r.QueryExpOnChipECCState(5), 0x0Fu);

  const int bytes[] = {0, 1, 511, 512, 513, 4352, -4};
  const int units[] = {0, 1, 1, 1, 2, 9, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GetNum512bPages(bytes[i]), units[i]) << bytes[i];
}

TEST(RirEdurObject, MassStorageQueryOnAZvFpgaUnlessSwitchedOff) {
  for (bool off : {false, true}) {
    RirRig rig;
    rig.board.set_fpga_version(0xF117, 2);
    if (off) rig.host.set_param("Disable Zel-Vane", 1);
    ASSERT_NE(rig.Create(), nullptr);
    ASSERT_TRUE(rig.Initialize().ok());
    EXPECT_EQ(rig.alg().IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr), !off);
    EXPECT_EQ(rig.host.log_contains("WARNNING: Zel-Vane can't fully support checking BB mark "
                                    "within data file\n"),
              !off);
    EXPECT_EQ(rig.host.log_contains("Disable ZV as special feature disabled it\n"), off);
  }
}

}  // namespace
