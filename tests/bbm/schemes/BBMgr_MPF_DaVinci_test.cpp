// MPF - Davinci: the MPF IECC layout with boot partitions that keep their blocks, pages withheld
// from a socket's bad blocks in the boot area, the image's boot-loader signature, and the
// shortage reports of boot and other partitions.
#include "bbm/schemes/BBMgr_MPF_DaVinci.h"

#include <gtest/gtest.h>

#include <regex>

#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using qmpcases::Part;

constexpr u32 kId = 284;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 10};
// Two boot partitions, then two more; the boot area ends at "Kernel Block #" (50 by default).
const std::vector<Part> kParts = {{0, 9, 6}, {10, 19, 10}, {20, 29, 6}, {30, 63, 20}};

// The image's block 1, page 0 with bytes 1 to 4 as given.
void SetSignature(SchemeHarness& h, std::vector<u8> bytes) {
  const std::size_t at = std::size_t{h.geometry().pages_per_block} * h.geometry().page_bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) h.image()[at + 1 + i] = bytes[i];
}

BadBlockMgr& Ready(SchemeHarness& h) {
  qmpcases::SetQmp(h, kParts);
  SetSignature(h, {0xED, 0xAC, 0xA1, 0x55});
  return h.Create(kId);
}

TEST(MpfDavinciScheme, BootPartitionsKeepTheirBlocksOthersSkip) {
  SchemeHarness h(kGeo);
  Ready(h);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // Bad blocks in both boot partitions stay where they are; bad blocks of partitions 3 and
      // 4 are skipped; block 20 is partition 3's Start.
      {{{3}, {12, 20, 21}, {9, 10, 25, 31}, {}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, qmpcases::IdentityMaps(64, kParts, bad, 2)});
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(MpfDavinciScheme, TheBootAreaWithholdsBadBlocksBySocket) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Ready(h);
  ASSERT_FALSE(h.Scan({{{3}, {22}, {}, {}}}));
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(3, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[0], nullptr);
  EXPECT_NE(data[1], nullptr);
  EXPECT_EQ(data[1], data[3]);

  const auto dev = h.Program();
  EXPECT_EQ(dev[0].count({3, 0}), 0u);
  EXPECT_EQ(dev[1].at({3, 0}), h.ImagePage(3, 0));
  // Socket 1: partition 3's block 22 is skipped below the kernel block as well; image block 22
  // lands on block 23 there, and the bad block 22 gets nothing.
  EXPECT_EQ(dev[1].at({23, 2}), h.ImagePage(22, 2));
  EXPECT_EQ(dev[1].count({22, 0}), 0u);
  EXPECT_EQ(dev[0].at({22, 0}), h.ImagePage(22, 0));
}

TEST(MpfDavinciScheme, ShortageOfBootAndOtherPartitions) {
  struct Case {
    const char* what;
    bbmtest::SocketLists bad;
    std::vector<std::string> lines;
    u32 mask;
  };
  std::vector<u32> one_left = partcases::Range(1, 8);
  const std::vector<Case> cases = {
      {"boot partition with one good block: no report", {{{}, {}, {}, one_left}}, {}, 0},
      {"boot partition all bad",
       {{{}, partcases::Range(10, 19), {}, {}}},
       {"Not enough good blocks in partition 1 on DUT3 \n"},
       0x2},
      {"partition 3 over its spare",
       {{{}, {}, {20, 21, 22, 23, 24}, {}}},
       {"Not enough blocks in partition 2 on DUT2 \n"},
       0x4},
      {"partition 3 at its spare", {{{}, {}, {20, 21, 22, 23}, {}}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 12});
    Ready(h);
    h.host().clear_log();
    EXPECT_FALSE(h.Scan(c.bad));
    std::vector<std::string> got;
    for (const auto& l : h.host().log())
      if (l.rfind("Not enough", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, c.lines);
    if (c.mask) {
      EXPECT_EQ(h.host().socket_fails(),
                (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, c.mask, 0, 1}}));
    } else {
      EXPECT_TRUE(h.host().socket_fails().empty());
    }
  }
}

TEST(MpfDavinciScheme, TheImageSignature) {
  struct Case {
    std::vector<u8> bytes;
    bool fails;
  };
  const std::vector<Case> cases = {{{0x12, 0x34, 0x56, 0x78}, true},
                                   {{0xED, 0x34, 0x56, 0x78}, false},
                                   {{0x12, 0xAC, 0x56, 0x78}, false},
                                   {{0x00, 0x34, 0x56, 0x78}, false},
                                   {{0x12, 0x34, 0x00, 0x78}, false},
                                   {{0xED, 0xAC, 0xA1, 0x00}, false},
                                   // Erased: the page the blank check hands over for every block.
                                   {{0xFF, 0xFF, 0xFF, 0xFF}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes[0] * 0x10000 + c.bytes[1] * 0x100 + c.bytes[2]);
    SchemeHarness h(kGeo);
    BadBlockMgr& x = Ready(h);
    SetSignature(h, c.bytes);
    ASSERT_FALSE(h.Scan({}));
    ImagePageInfo info = h.Window();
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
    u8* data[4] = {};
    x.PageDataGet(1, 1, mode, data, info);  // other pages are not looked at
    if (c.fails) {
      h.host().clear_log();
      h.ExpectError([&] { x.PageDataGet(1, 0, mode, data, info); }, 552,
                    "Signature missing in image.");
      EXPECT_EQ(h.host().log(),
                std::vector<std::string>{"Image does not have proper Signature- 12 34 56 78!"});
    } else {
      x.PageDataGet(1, 0, mode, data, info);
    }
  }
  // Kernel Block # 0 or 1: no boot area, no signature check, no withheld pages.
  for (u32 kernel : {0u, 1u}) {
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, kParts);
    h.host().set_param("Kernel Block #", kernel);
    SetSignature(h, {0x12, 0x34, 0x56, 0x78});
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{3}, {}, {}, {}}}));
    h.AllowBadTarget("with no boot area the boot partitions' bad blocks are programmed");
    const auto dev = h.Program();
    EXPECT_EQ(dev[0].at({3, 0}), h.ImagePage(3, 0));
  }
}

TEST(MpfDavinciScheme, SettingsLogsAndDefaults) {
  {
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, kParts);
    h.host().set_param("Debug Messages in Eventlog", 2);
    h.host().set_param("Kernel Block #", 40);
    SetSignature(h, {0xED, 0xAC, 0xA1, 0});
    BadBlockMgr& x = h.Create(kId);
    ASSERT_EQ(h.host().log().size(), 2u);
    EXPECT_TRUE(
        std::regex_match(h.host().log()[1],
                         std::regex("BBMgr_MPF_DaVinci was built on [A-Z][a-z]{2} [ 0-9]\\d \\d{4} "
                                    "\\d\\d:\\d\\d:\\d\\d    Bbt-P\\?:40 dbg:2")))
        << h.host().log()[1];
    EXPECT_TRUE(x.BBMDisturbBlankCheck());
    EXPECT_EQ(x.GetNumBlocksPreProg(), 0u);
    EXPECT_EQ(x.QueryExpOnChipECCState(0), 0u);
    EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    int block = -1, page = -1;
    EXPECT_EQ(x.BB_TableQueryPage(0, block, page), 0);
    EXPECT_TRUE(x.HasSpecialBBmark());
    EXPECT_EQ(x.GetSpecialBBmark()[5], 3u);  // 8-bit small page, as MPF IECC
    EXPECT_EQ(x.GetSpecialBBmark()[63], 15u);

    h.SetActiveSockets(0x1);
    h.host().clear_log();
    ASSERT_FALSE(h.Scan({{{3, 25}, {}, {}, {}}}));
    std::vector<std::string> want = {
        "BB found & ignored for Skt: 4 P: 0 i:1 LogB:    3 Map2:    3 EndP:    9",
        "Skt P StartB EndB Size BB",
        "  4 0    0    9    6    1",
        "  4 1   10   19   10    0",
        "  4 2   20   29    6    1",
        "  4 3   30   63   20    0",
        "SKT:4, Blocks mapped 3 --> Not used",
        "SKT:4, Blocks mapped 25 --> 26"};
    const auto& log = h.host().log();
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(want.size()), log.end()),
              want);
  }

  // Debug 1: neither the kept bad block nor its "Not used" line.
  SchemeHarness q(kGeo);
  qmpcases::SetQmp(q, kParts);
  SetSignature(q, {0xED, 0xAC, 0xA1, 0});
  q.Create(kId);
  q.SetActiveSockets(0x1);
  q.host().clear_log();
  ASSERT_FALSE(q.Scan({{{3, 25}, {}, {}, {}}}));
  EXPECT_EQ(q.host().log().back(), "SKT:4, Blocks mapped 25 --> 26");
  for (const auto& l : q.host().log()) EXPECT_EQ(l.find("BB found"), std::string::npos);
}

TEST(MpfDavinciScheme, TheKeyChecksAreMpfIeccs) {
  for (const auto& c : qmpcases::AllChecksCases()) qmpcases::ExpectKeyCase(c, kId, kGeo);
  SchemeHarness h(kGeo);
  Ready(h);
  ASSERT_FALSE(h.Scan({}));
  u32 phys[4] = {};
  h.ExpectError([&] { h.scheme().BlockNumTranslate(64, phys); }, 552, "Wrong Block # Passed In");
}

}  // namespace
