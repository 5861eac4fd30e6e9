#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "alg/travok_algorithm.h"
#include "support/hw_fixture.h"

namespace {

using testing_support::BoardTest;

// The framework with nothing replaced, as the host sees a concrete algorithm.
class PlainAlg : public FlashAlg64 {
 public:
  explicit PlainAlg(DEVPARMS* p) : FlashAlg64(p, nullptr, nullptr, nullptr, nullptr) {}
};

struct BareAlg : TravokAlgorithm {
  explicit BareAlg(DEVPARMS* p) : TravokAlgorithm(p, nullptr) {}
};

class FrameworkTest : public BoardTest {
 protected:
  DEVPARMS parms{};
};

TEST_F(FrameworkTest, EveryDefaultOperationReportsNotSupported) {
  PlainAlg alg(&parms);
  alg.ProgApiPtrSet(&host);
  ImagePageInfo info;
  FlashAlg& f = alg;
  const std::pair<const char*, std::function<void()>> ops[] = {
      {"PowerUp", [&] { alg.PowerUp(); }},
      {"PowerDown", [&] { alg.PowerDown(); }},
      {"IDCheck", [&] { alg.IDCheck(); }},
      {"BlankCheck", [&] { alg.BlankCheck(); }},
      {"Erase", [&] { alg.Erase(); }},
      {"Program", [&] { f.Program(); }},
      {"Protect", [&] { alg.Protect(); }},
      {"Verify", [&] { f.Verify(); }},
      {"Read", [&] { f.Read(); }},
      {"Function1", [&] { alg.Function1(nullptr, 0); }},
      {"Function2", [&] { alg.Function2(nullptr, 0); }},
      {"Function3", [&] { alg.Function3(nullptr, 0); }},
      {"Op1", [&] { alg.Op1(nullptr, 0); }},
      {"Op2", [&] { alg.Op2(nullptr, 0); }},
      {"Op3", [&] { alg.Op3(nullptr, 0); }},
      {"EraseBlock", [&] { alg.EraseBlock(1); }},
      {"ProgramBlock", [&] { alg.ProgramBlock(1); }},
      {"ProtectBlock", [&] { alg.ProtectBlock(1); }},
      {"Program(info)", [&] { alg.Program(info); }},
      {"Verify(info)", [&] { alg.Verify(info); }},
      {"Read(info)", [&] { alg.Read(info); }},
      {"VerifySecProt", [&] { alg.VerifySecProt(); }},
      {"ReadSecProt", [&] { alg.ReadSecProt(); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    EXPECT_HOST_ERROR(op(), 33, "");
  }
  // FlashAlg's own defaults, seen through a plain FlashAlg.
  struct Plain : FlashAlg {
    explicit Plain(DEVPARMS* p) : FlashAlg(p, nullptr, nullptr) {}
  } plain(&parms);
  plain.ProgApiPtrSet(&host);
  EXPECT_HOST_ERROR(plain.PowerUp(), 33, "");
  EXPECT_HOST_ERROR(plain.Verify(), 33, "");
  EXPECT_HOST_ERROR(plain.ProtectBlock(0), 33, "");
}

TEST_F(FrameworkTest, ProgApiPtrSetRegistersOnlyAFlashHost) {
  BareAlg plain(&parms);  // API type 1
  plain.ProgApiPtrSet(&host);
  EXPECT_EQ(plain.m_prog_api_p, &host);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);

  PlainAlg alg(&parms);  // FlashAlg: API type 2
  EXPECT_EQ(alg.APITypeGet(), PROG_API_TYPE_FLASH);
  alg.ProgApiPtrSet(&host);
  EXPECT_EQ(alg.m_flash_api_p, &host);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
  EXPECT_TRUE(LM_Phapi::m_initialized);
}

TEST_F(FrameworkTest, InitializeFillsHostWordsAndAppliesOverrides) {
  parms.manufacturer_id = 0x98;
  parms.reserved2 = 0x11;
  parms.voltage_vcc = 180;
  PlainAlg alg(&parms);
  alg.ProgApiPtrSet(&host);
  host.set_param("SFSPCFY: manufacturer_id", 0x12345);  // a 16-bit field keeps the low 16 bits
  host.set_param("SFSPCFY: reserved2", 0xDEADBEEF);
  host.set_param("SFSPCFY: voltage_vih_prog", 0x10033);
  alg.Initialize();
  const u32 w0 = host.InfoWord1Get(), w1 = host.GangBaseGet();
  const u32 expected[8] = {w0, w1, w0, w1, w0, w1, host.InfoWord3Get(), host.InfoWord4Get()};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(alg.m_host_info[i], expected[i]) << i;
  EXPECT_TRUE(ConsoleHas("TravokAlgorithm Initialized\n"));

  const u8* rec = reinterpret_cast<const u8*>(&parms);
  EXPECT_EQ(rec[10], 0x23);
  EXPECT_EQ(rec[11], 0x45);
  EXPECT_EQ(load_be32(rec + 52), 0xDEADBEEFu);
  EXPECT_EQ(load_be16(rec + 80), 0x0033u);
  EXPECT_EQ(load_be16(rec + 26), 180u);  // not overridden
  EXPECT_EQ(host.log(), (std::vector<std::string>{"FlashAlg:Initialize()\n",
                                                  "FlashAlg:Initialize(), some SFSPCFY value found\n"}));
}

TEST_F(FrameworkTest, InitializeWithoutOverridesLeavesTheRecord) {
  parms.device_id = 0xAC;
  const DEVPARMS before = parms;
  PlainAlg alg(&parms);
  alg.ProgApiPtrSet(&host);
  alg.Initialize();
  EXPECT_EQ(std::memcmp(&before, &parms, sizeof parms), 0);
  EXPECT_EQ(host.log(), (std::vector<std::string>{"FlashAlg:Initialize()\n"}));
}

TEST_F(FrameworkTest, DevParmsIsABigEndianRecord) {
  DEVPARMS p{};
  p.adapter = 0x01020304;
  p.device_id = 0xA1B2;
  p.data_width = 16;
  p.num_sectors = 2048;
  p.erase_timeout = 0x11223344;
  p.reserved4 = 0x80001000;
  p.voltage_vih_prog = 0x0102;
  const u8* b = reinterpret_cast<const u8*>(&p);
  EXPECT_EQ(load_be32(b + 4), 0x01020304u);
  EXPECT_EQ(load_be16(b + 12), 0xA1B2u);
  EXPECT_EQ(b[14], 16);
  EXPECT_EQ(load_be32(b + 20), 2048u);
  EXPECT_EQ(load_be32(b + 36), 0x11223344u);
  EXPECT_EQ(load_be32(b + 60), 0x80001000u);
  EXPECT_EQ(load_be16(b + 80), 0x0102u);
  EXPECT_EQ(offsetof(DEVPARMS, reserved1), 48u);
  EXPECT_EQ(offsetof(DEVPARMS, voltage_vcc_high), 64u);
}

TEST_F(FrameworkTest, SupplyOperationsAndQueries) {
  parms.voltage_vcc = 180;
  parms.voltage_vpp = 0;
  parms.voltage_vih = 175;
  parms.num_sectors = 77;
  BareAlg alg(&parms);
  alg.ProgApiPtrSet(&host);
  alg.PowerUp();
  alg.PowerDown();
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"VccSet(180,1)", "VppSet(0,1)",
                                                    "VihSet(175,1)", "VccSet(0,1)",
                                                    "VppSet(0,1)", "VihSet(0,1)"}));
  PlainAlg pa(&parms);
  EXPECT_EQ(pa.GetNumSectors(), 77u);
  EXPECT_EQ(pa.GetDevParms(), &parms);
  void* out = &parms;
  EXPECT_TRUE(pa.IsSupported(AlgorithmTypes::ALG_SUPPORT_BASIC, nullptr));
  EXPECT_FALSE(pa.IsSupported(AlgorithmTypes::ALG_SUPPORT_1, &out));
  EXPECT_EQ(out, nullptr);
}

int g_destroyed = 0;
class PoolAlg : public FlashAlg64 {
 public:
  explicit PoolAlg(DEVPARMS* p) : FlashAlg64(p, nullptr, nullptr, nullptr, nullptr) {
    m_algo_type = AlgorithmTypes::ALGO_TYPE_RIREDUR | AlgorithmTypes::ALGO_TYPE_IN_ALIGNED_BUF;
  }
  ~PoolAlg() override { ++g_destroyed; }
  u32 AlgoTypeGet() override { return m_algo_type & 0xFFFF; }
};

TEST_F(FrameworkTest, AlgorithmDestructOfAPoolObject) {
  RegisterHost();
  void* buf = LM_Phapi::AlignedBufGet(sizeof(PoolAlg));
  FlashAlg* alg = new (buf) PoolAlg(&parms);
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 1);
  TravokAlgorithm::AlgorithmDestruct(alg);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
  EXPECT_TRUE(ConsoleHas("TravokAlg Destruct: manual delete from LM_Phapi buffer\n"));
  TravokAlgorithm::AlgorithmDestruct(nullptr);  // nothing
}

}  // namespace
