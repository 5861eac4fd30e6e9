// Whole jobs through "Lexmark RBA style" on small pages: blank devices go through the engine's
// table scan (no table yet, so the factory marks count), each socket's table pages land in
// block 0; a second job powers the same devices up with their factory marks gone and verifies
// with the bad blocks the tables give.
#include <gtest/gtest.h>

#include <string>

#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;
constexpr u32 kLexmark = 222;

std::vector<nandprog::Param> Params() {
  return {{"Lex: Manufactory ID", 0xEC, ""},
          {"Lex: Device ID", 0x75, ""},
          {"Lex: Number of Reserved blocks", 16, ""},
          {"bad block detection", 2, ""},
          // The table pages' spare areas start with 00 where the engine looks for a mark.
          {"Check BB Marker In DataFile", 0, ""}};
}

TEST(LexmarkJob, BlankDevicesThenTheTablesRead) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "sp512x8.device");
  g.blocks = g.image_blocks = 128;
  g.max_bad = 16;
  // Host socket 3's first replacement (127) is bad itself and is replaced again.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {3, 4, 120}}};
  e2e::TempDir dir("nandprog_lexmark");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(kLexmark, g, 100, bad, Params());
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, blocks] : bad) {
      SCOPED_TRACE("socket " + std::to_string(s));
      EXPECT_FALSE(r.sockets[s - 1].failed);
      // Page 30 of block 0: entry j = (replacement, bad block), 16 bits each, low byte first.
      const std::vector<u8> page = first.board().dut(nandprog::Dut(s)).page(0, 30);
      u32 j = 0;
      for (u32 b : blocks) {
        const u32 repl = 128 - 1 - j;
        EXPECT_EQ(std::vector<u8>(page.begin() + 4 * j, page.begin() + 4 * j + 4),
                  (std::vector<u8>{static_cast<u8>(repl), static_cast<u8>(repl >> 8),
                                   static_cast<u8>(b), static_cast<u8>(b >> 8)}))
            << b;
        ++j;
      }
      EXPECT_EQ(std::vector<u8>(page.begin() + 4 * j, page.begin() + 256),
                std::vector<u8>(256 - 4 * j, 0xFF));
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  // Every page of every device is what the scheme writes, and nothing else.
  e2e::ExpectJobLayout(first_cfg);

  // Without the factory marks only the tables know the bad blocks.
  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(kLexmark, g, 100, {}, Params());
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace
