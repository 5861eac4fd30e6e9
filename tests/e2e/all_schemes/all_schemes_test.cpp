// Every registered scheme through a whole job: erase, blank check, program, verify and read back
// on four sockets with different factory bad blocks, each device checked page by page against
// what the scheme harness says the scheme writes. The rows come from the families' files
// (rows.h); a second test keeps them complete against the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "bbm/scheme_registration.h"
#include "bbm/scheme_registry.h"
#include "e2e/all_schemes/rows.h"

namespace {

using allschemes::SchemeRow;

std::vector<SchemeRow> AllRows() {
  std::vector<SchemeRow> rows;
  for (const allschemes::SchemeGroup* g : allschemes::AllGroups())
    rows.insert(rows.end(), g->rows.begin(), g->rows.end());
  return rows;
}

std::set<u32> RegisteredIds() {
  std::set<u32> ids;
  const auto& reg = bbm::g_scheme_registry;
  for (int i = 0; i < reg.Count(); ++i) {
    void* item = nullptr;
    EXPECT_TRUE(reg.Entry(i)(BadBlockMgr::BB_QUERY_UNIQUE_ID, &item));
    ids.insert(static_cast<u32>(bbm::QueryItemToId(item)));
  }
  return ids;
}

}  // namespace

namespace allschemes {
void PrintTo(const SchemeRow& r, std::ostream* os) { *os << r.name << " (ID " << r.id << ")"; }
}  // namespace allschemes

namespace {

class AllSchemesJob : public ::testing::TestWithParam<SchemeRow> {};

TEST_P(AllSchemesJob, EveryDeviceHoldsTheSchemesLayout) {
  const SchemeRow& row = GetParam();
  // A case before this one in the same process may have shrunk the device definition.
  e2e::BuiltInDevice();
  const nandprog::Geometry g = row.device();
  const allschemes::BadBlocks bad = row.bad ? row.bad(g) : allschemes::SpreadBad(g);
  nandprog::JobConfig cfg = e2e::SchemeJob(row.id, g, row.image_blocks, bad, row.params);
  if (row.edit) row.edit(cfg);
  using nandprog::Op;
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify, Op::Read};
  // What Read hands back holds the device's pages as the scheme laid them out (its codes and
  // tables included), so it is not the image; the devices themselves are checked below.
  u64 read_back = 0;
  cfg.read_sink = [&](const u8*, std::size_t n) { read_back += n; };
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg, row.setup);
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << "socket " << s;
    EXPECT_GT(r.sockets[s - 1].pages_programmed, 0u) << "socket " << s;
  }
  EXPECT_GT(read_back, 0u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, AllSchemesJob, ::testing::ValuesIn(AllRows()),
                         [](const auto& info) {
                           return "Id" + std::to_string(info.param.id) + "_" + info.param.name;
                         });

TEST(AllSchemesRows, EveryRegisteredSchemeHasARowOrAReason) {
  const std::set<u32> registered = RegisteredIds();
  std::set<u32> rows;
  std::set<u32> uncovered;
  for (const allschemes::SchemeGroup* g : allschemes::AllGroups()) {
    for (const SchemeRow& r : g->rows) {
      rows.insert(r.id);
      EXPECT_TRUE(registered.count(r.id)) << "row for unregistered ID " << r.id;
      EXPECT_FALSE(r.name.empty() ||
                   !std::all_of(r.name.begin(), r.name.end(),
                                [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
          << "row name of ID " << r.id << ": \"" << r.name << "\"";
    }
    for (const auto& [id, reason] : g->uncovered) {
      EXPECT_TRUE(uncovered.insert(id).second) << "ID " << id << " listed twice";
      EXPECT_TRUE(registered.count(id)) << "unregistered ID " << id << " listed";
      EXPECT_FALSE(reason.empty()) << "ID " << id << " listed without a reason";
    }
  }
  for (u32 id : registered)
    EXPECT_TRUE(rows.count(id) || uncovered.count(id))
        << "registered ID " << id
        << " has neither a row nor a reason: add one to its family's file in "
           "tests/e2e/all_schemes/";
  for (u32 id : rows) EXPECT_FALSE(uncovered.count(id)) << "ID " << id << " has a row and a reason";
}

}  // namespace
