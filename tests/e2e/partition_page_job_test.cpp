// Whole jobs through the partition schemes of 64-page devices: "Skip with Partition style" with
// two partitions given in pages, read back through the scheme, and the multiple-partition
// scheme that writes each socket's Linux-style bad-block table, checked byte for byte with its
// Reed-Solomon parity verified by the code's syndromes.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/ecc/rs_reference.h"
#include "e2e/layout_check.h"

namespace {

std::filesystem::path DeviceFile(const std::string& name) {
  return std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() / "devices" /
         (name + ".device");
}

// The format's case on a device of 1024 blocks of 64 pages of 2048 + 64 bytes: pages 0-8191 with
// 4000 pages of data (blocks 0-127, 63 blocks) and pages 8192-65535 with 64 (blocks 128-1023, 1
// block). Only the image's first 129 blocks exist; everything outside the partitions' data stays
// erased, and reading back through the scheme gives each socket's data where the image has it.
TEST(SkipMpfJob, TwoPartitionsOfSixtyFourPageBlocks) {
  nandprog::Geometry g = nandprog::ReadDeviceFile(DeviceFile("lp2048x8"));
  ASSERT_EQ(g.pages_per_block, 64u);
  g.image_blocks = 129;
  // Bad blocks inside the first window, at the second window's Start, and outside the data.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 62}}, {3, {128, 500}}, {4, {10, 64, 100, 1000}}};
  nandprog::JobConfig cfg = e2e::SchemeJob(66, g, 129, bad,
                                           {{"SMP Partition Number", 2, ""},
                                            {"SMP Partition 1 Start", 0, ""},
                                            {"SMP Partition 1 End", 8191, ""},
                                            {"SMP Partition 1 Length", 4000, ""},
                                            {"SMP Partition 2 Start", 8192, ""},
                                            {"SMP Partition 2 End", 65535, ""},
                                            {"SMP Partition 2 Length", 64, ""}});
  cfg.ops.push_back(nandprog::Op::Read);
  cfg.read_socket = 2;
  std::vector<u8> read_back;
  cfg.read_sink = [&](const u8* d, std::size_t n) { read_back.insert(read_back.end(), d, d + n); };
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) EXPECT_FALSE(r.sockets[s - 1].failed) << s;

  // Socket 3: logical 128 goes to block 129; socket 2: image block 60 to block 63.
  read_back.clear();
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const u64 pb = g.page_bytes();
  auto image_page = [&](u32 blk, u32 page) {
    const auto at = cfg.image.begin() + static_cast<std::ptrdiff_t>((u64{blk} * 64 + page) * pb);
    return std::vector<u8>(at, at + static_cast<std::ptrdiff_t>(pb));
  };
  EXPECT_EQ(job.board().dut(nandprog::Dut(3)).page(129, 7), image_page(128, 7));
  EXPECT_EQ(job.board().dut(nandprog::Dut(2)).page(63, 0), image_page(60, 0));
  EXPECT_EQ(job.board().dut(nandprog::Dut(1)).page(63, 0), std::vector<u8>(pb, 0xFF));

  // The read: the data blocks come back as the image has them; socket 2's tail blocks pushed
  // past the first window's End read partition 2's first blocks, as the walk maps them.
  ASSERT_EQ(read_back.size(), g.image_area_bytes());
  for (u32 blk : {0u, 30u, 62u, 128u})
    for (u32 page : {0u, 63u})
      EXPECT_TRUE(std::equal(
          read_back.begin() + static_cast<std::ptrdiff_t>((u64{blk} * 64 + page) * pb),
          read_back.begin() + static_cast<std::ptrdiff_t>((u64{blk} * 64 + page + 1) * pb),
          image_page(blk, page).begin()))
          << blk << " " << page;
}

// "Multi-Partition w NFC an BBT" on a small-page device (96 blocks of 32 pages of 512 + 16
// bytes, the factory mark in spare byte 0, which the scheme's mark record tests): partitions
// 0-59 (50 blocks of data) and 60-95 (30): page 0 of each of the second partition's data blocks
// holds the socket's table, the whole page.
TEST(LinBbtJob, EachSocketsTablePageByteForByte) {
  nandprog::Geometry g = nandprog::ReadDeviceFile(DeviceFile("sp512x8"));
  g.blocks = g.image_blocks = 96;
  g.max_bad = 16;
  g.mark_offset = 0;
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 6}}, {3, {7, 59, 61}}, {4, {20, 40, 62, 63, 95}}};
  std::vector<nandprog::Param> params;
  for (u32 i = 1; i <= 16; ++i) {
    const std::string n = "QMP Partition " + std::to_string(i) + " ";
    const u32 start = i == 1 ? 0 : i == 2 ? 60 : 0xFFFFFFFF;
    const u32 end = i == 1 ? 59 : i == 2 ? 95 : 0;
    const u32 length = i == 1 ? 50 : i == 2 ? 30 : 0;
    params.push_back({n + "Start", start, ""});
    params.push_back({n + "End", end, ""});
    params.push_back({n + "Length", length, ""});
  }
  // The table's signature lies at spare byte 0 of a small page, where the image's own
  // bad-block mark is checked: the check is off, as for any image that carries data there.
  params.push_back({"Check BB Marker In DataFile", 0, ""});
  nandprog::JobConfig cfg = e2e::SchemeJob(160, g, 96, bad, params);
  e2e::ExpectJobLayout(cfg);

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const u32 pb = g.page_bytes();
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    // The table the format gives, computed from the socket's bad blocks.
    std::vector<u8> want(pb, 0xFF);
    for (u32 b : bad.at(s)) want[b / 4] = static_cast<u8>(want[b / 4] & ~(3u << (2 * (b % 4))));
    const u8 head[7] = {'B', 'b', 't', '0', 0x01, 0xFF, 0xFF};
    std::copy(head, head + 7, want.begin() + 512);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    u32 tables = 0;
    for (u32 b = 60; b < 96; ++b) {
      if (bad.at(s).count(b)) continue;
      if (tables == 30) break;
      const std::vector<u8> got = dev.page(b, 0);
      std::copy(got.begin() + 519, got.begin() + 528, want.begin() + 519);
      EXPECT_EQ(got, want) << "block " << b;
      EXPECT_TRUE(rs_ref::NfcSyndromesZero(got.data())) << "block " << b;
      ++tables;
    }
    EXPECT_EQ(tables, 30u);
    // The first partition's blocks carry image data in page 0.
    EXPECT_NE(dev.page(bad.at(s).count(0) ? 1 : 0, 0), want);
  }
}

}  // namespace
