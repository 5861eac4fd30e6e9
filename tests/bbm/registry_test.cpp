// The scheme registry: the registered set, selection by unique ID, the listing and the limits.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bbm/scheme_registration.h"
#include "bbm/scheme_registry.h"
#include "bbm/schemes/BBMgr_None.h"
#include "bbm/schemes/BBMgr_Skip.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::CatchHostError;
using bbmtest::SchemeHarness;

struct Answer {
  std::string name;
  int id = -1;
  std::string file;
  BadBlockMgr::ConstructFn ctor = nullptr;
};

Answer Ask(BadBlockMgr::QueryFn fn) {
  Answer a;
  void* item = nullptr;
  EXPECT_TRUE(fn(BadBlockMgr::BB_QUERY_NAME, &item));
  a.name = static_cast<const char*>(item);
  EXPECT_TRUE(fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &item));
  a.id = bbm::QueryItemToId(item);
  EXPECT_TRUE(fn(BadBlockMgr::BB_QUERY_FILE_NAME, &item));
  a.file = static_cast<const char*>(item);
  EXPECT_TRUE(fn(BadBlockMgr::BB_QUERY_CONSTRUCT, &item));
  a.ctor = bbm::QueryItemToCtor(item);
  void* untouched = &a;
  EXPECT_FALSE(fn(static_cast<BadBlockMgr::BB_SUPPORT_QUERY_E>(4), &untouched));
  EXPECT_EQ(untouched, &a);
  return a;
}

TEST(Registry, RegisteredSchemesEqualTheExpectedTable) {
  std::set<std::tuple<std::string, int, std::string>> got;
  std::set<int> ids;
  const auto& reg = bbm::g_scheme_registry;
  for (int i = 0; i < reg.Count(); ++i) {
    const Answer a = Ask(reg.Entry(i));
    EXPECT_NE(a.ctor, nullptr) << a.name;
    EXPECT_TRUE(ids.insert(a.id).second) << "unique ID " << a.id << " registered twice";
    got.insert({a.name, a.id, a.file});
  }
  std::set<std::tuple<std::string, int, std::string>> want;
  for (const auto& e : bbmtest::ExpectedSchemes()) want.insert({e.name, e.id, e.file});
  EXPECT_EQ(got, want);
  EXPECT_LE(reg.Count(), BadBlockMgr::kMaxSchemes);
}

TEST(Registry, ConstructBuildsTheSchemeNamedByItsId) {
  for (const auto& e : bbmtest::ExpectedSchemes()) {
    SCOPED_TRACE(e.name);
    SchemeHarness h(e.ConstructibleGeometry());
    h.host().clear_log();
    BadBlockMgr& x = h.Construct(static_cast<u32>(e.id));
    // The registry's line first; a scheme's constructor may write lines of its own after it.
    ASSERT_FALSE(h.host().log().empty());
    EXPECT_EQ(h.host().log().front(), std::string("Bad blocking scheme = ") + e.name);
    EXPECT_EQ(x.m_dev_blocks, h.geometry().dev_blocks);
    EXPECT_EQ(x.m_bb_mark_offset, e.mark_offset);
    h.Destroy();
  }
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
  SchemeHarness h;
  EXPECT_NE(dynamic_cast<BBMgr_Skip*>(&h.Construct(1)), nullptr);
}

// Every row's destructor chain, and the files of the errors its scheme raises when it is driven
// past its limits: a device smaller than the image, a translation of every block with every
// block of every socket bad, a page past its blocks. An error comes from the scheme's own file,
// from that of a scheme it derives from (a row whose chain ends its chain) or from the
// framework's.
TEST(Registry, EveryRowsDestructorChainAndErrorFile) {
  const auto& rows = bbmtest::ExpectedSchemes();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const u32 id = static_cast<u32>(row.id);
    {
      SchemeHarness h(row.ConstructibleGeometry());
      h.Construct(id);
      ose::console_clear();
      h.Destroy();
      EXPECT_TRUE(bbmtest::DestructorChainMatches(row, ose::console_text())) << ose::console_text();
    }
    std::set<std::string> allowed = bbmtest::ErrorFilesOf(row);
    allowed.insert(kBadBlockMgrFile);
    std::vector<std::string> files;
    auto provoke = [&](const std::function<void()>& fn) {
      try {
        fn();
      } catch (const host::HostError& e) {
        files.push_back(e.file);
      }
    };
    {
      SchemeHarness h({.dev_blocks = 4, .img_blocks = 8, .max_bad = 8});
      provoke([&] { h.Create(id); });
    }
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .max_bad = 4});
    provoke([&] {
      BadBlockMgr& x = h.Create(id);
      std::vector<u32> all(16);
      for (u32 b = 0; b < 16; ++b) all[b] = b;
      h.Report(bbmtest::Same(all));
      const u32 n = x.NumBlocksProgGet();
      provoke([&] {
        for (u32 b = 0; b < n; ++b) {
          u32 phys[4] = {b, b, b, b};
          x.BlockNumTranslate(b, phys);
        }
      });
      ImagePageInfo info = h.Window();
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
      u8* data[4] = {};
      x.PageDataGet(n + 1, 0, mode, data, info);
    });
    EXPECT_FALSE(files.empty()) << "nothing raised an error";
    for (const std::string& f : files) EXPECT_TRUE(allowed.count(f)) << f;
  }
}

TEST(Registry, ConstructUnderAnotherParameterName) {
  SchemeHarness h;
  h.host().set_param("My scheme", 0);
  auto p = h.Params();
  BadBlockMgr* x = BadBlockMgr::Construct(&p, "My scheme");
  EXPECT_NE(dynamic_cast<BBMgr_None*>(x), nullptr);
  x->DeleteObj();
  const auto e = CatchHostError([&] { BadBlockMgr::Construct(&p, "Other scheme"); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "Missing parameter: Other scheme");
  EXPECT_EQ(e.file, "..\\BadBlockMgr");
}

TEST(Registry, ConstructorThatRaisesGivesItsBufferBack) {
  SchemeHarness h;  // 512 main words per page
  h.host().set_param("Bad Block Marker Offset", 1);
  const int before = LM_Phapi::AlignedBufInUse();
  ose::console_clear();
  const auto e = CatchHostError([&] { h.Construct(0); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "Invalid setting for \"BB Marker Offset\"");
  EXPECT_EQ(e.file, "..\\BBMgr_None");
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), before);
  EXPECT_EQ(ose::console_text(), "BadBlockMgr: dtor\n");  // the base already built is destroyed
}

// ---- a registry of the test's own -------------------------------------------------------------

// Query functions for made-up schemes: ID n answers "Scheme n", file "..\\Unit_n".
template <int N>
bool FakeQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
  static const std::string name = "Scheme " + std::to_string(N);
  static const std::string file = "..\\Unit_" + std::to_string(N);
  return bbm::AnswerSchemeQuery(q, out, name.c_str(), N, file.c_str(), &BBMgr_Skip::Construct);
}
bool NoFileQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
  if (q == BadBlockMgr::BB_QUERY_FILE_NAME) return false;
  return FakeQuery<7>(q, out);
}
bool NoNameQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
  if (q == BadBlockMgr::BB_QUERY_NAME) return false;
  return FakeQuery<8>(q, out);
}
bool NoCtorQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
  if (q == BadBlockMgr::BB_QUERY_CONSTRUCT) {
    *out = nullptr;
    return true;
  }
  return FakeQuery<9>(q, out);
}

template <int... N>
void AddAll(bbm::SchemeRegistry& r, std::integer_sequence<int, N...>) {
  (r.Add(&FakeQuery<N>), ...);
}

TEST(LocalRegistry, SelectionErrors) {
  SchemeHarness h;
  bbm::SchemeRegistry r;
  r.Add(&FakeQuery<1>);
  r.Add(&NoNameQuery);
  r.Add(&NoCtorQuery);
  r.Add(&FakeQuery<0x1A>);
  auto p = h.Params();
  const auto with_id = [&](u32 id) {
    h.host().set_param(BadBlockMgr::m_spec_func_BB_type, id);
    return CatchHostError([&] { r.Construct(&p, nullptr); });
  };
  EXPECT_EQ(with_id(5).text, "Unsupported Bad block handling type ID=0x 5");
  EXPECT_EQ(with_id(0x123).text, "Unsupported Bad block handling type ID=0x123");
  EXPECT_EQ(with_id(8).text, "Error querying BadBlocking Scheme");
  h.host().clear_log();
  const auto e = with_id(9);
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "Error constructing BadBlocking Scheme");
  EXPECT_EQ(h.host().log(), std::vector<std::string>{"Bad blocking scheme = Scheme 9"});
  h.host().clear_param(BadBlockMgr::m_spec_func_BB_type);
  EXPECT_EQ(CatchHostError([&] { r.Construct(&p, nullptr); }).text,
            "Missing parameter: Bad block handling type");
  EXPECT_EQ(CatchHostError([&] { r.Construct(nullptr, nullptr); }).number, 32u);
  EXPECT_EQ(r.Find(0x1A), &FakeQuery<0x1A>);
  EXPECT_EQ(r.Find(2), nullptr);
}

TEST(LocalRegistry, ListingLines) {
  bbm::SchemeRegistry r;
  r.Add(&FakeQuery<1>);
  r.Add(&NoFileQuery);
  r.Add(&FakeQuery<0xAB>);
  std::vector<std::string> pieces;
  EXPECT_EQ(r.List(nullptr, [&](const std::string& p) { pieces.push_back(p); }), 3);
  ASSERT_EQ(pieces.size(), 1u);
  const std::string line1 = "    Scheme 1" + std::string(22, ' ') +
                            "\tID=0x 1  FileName=..\\Unit_1" + std::string(11, ' ') + "\n";
  const std::string line3 = "    Scheme 171" + std::string(20, ' ') +
                            "\tID=0xAB  FileName=..\\Unit_171" + std::string(9, ' ') + "\n";
  EXPECT_EQ(pieces[0], "Registered Bad Blocking schemes are:\n" + line1 +
                           "Error querying BadBlocking Scheme\n" + line3);
}

TEST(LocalRegistry, LongListingComesInPiecesOfWholeLines) {
  bbm::SchemeRegistry r;
  AddAll(r, std::make_integer_sequence<int, 40>{});
  std::vector<std::string> pieces;
  r.List(nullptr, [&](const std::string& p) { pieces.push_back(p); });
  // The header and 40 lines of 73 characters: a piece every 14 lines, the rest at the end.
  std::string whole = "Registered Bad Blocking schemes are:\n";
  std::vector<std::size_t> want_sizes;
  std::size_t since = whole.size();
  for (int i = 0; i < 40; ++i) {
    const std::string id = std::to_string(i);
    std::string line = "    Scheme " + id + std::string(30 - 7 - id.size(), ' ') + "\tID=0x" +
                       (i < 16 ? " " : "") + hostif::Format("%X", i) + "  FileName=..\\Unit_" + id +
                       std::string(20 - 8 - id.size(), ' ') + "\n";
    whole += line;
    since += line.size();
    if (since >= 1024) {
      want_sizes.push_back(since);
      since = 0;
    }
  }
  if (since) want_sizes.push_back(since);
  std::string joined;
  std::vector<std::size_t> sizes;
  for (const auto& p : pieces) {
    EXPECT_EQ(p.back(), '\n');
    sizes.push_back(p.size());
    joined += p;
  }
  EXPECT_EQ(joined, whole);
  EXPECT_EQ(sizes, want_sizes);
  EXPECT_GE(pieces.size(), 3u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GE(pieces[i].size(), 1024u);
}

TEST(LocalRegistry, TheModuleListingGoesToTheDebugConsoleWhole) {
  SchemeHarness h;
  ose::console_clear();
  EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), bbm::g_scheme_registry.Count());
  std::string want;
  bbm::g_scheme_registry.List(nullptr, [&](const std::string& p) { want += p; });
  EXPECT_EQ(ose::console_text(), want);
  // A listing longer than one console write arrives complete.
  bbm::SchemeRegistry r;
  AddAll(r, std::make_integer_sequence<int, 40>{});
  ose::console_clear();
  std::string long_text;
  r.List(nullptr, [&](const std::string& p) {
    long_text += p;
    bbm::PrintListingPiece(p);
  });
  EXPECT_EQ(ose::console_text(), long_text);
}

TEST(LocalRegistry, NullEntryIsAnAssertion) {
  SchemeHarness h;
  bbm::SchemeRegistry r;
  r.Add(&FakeQuery<1>);
  r.Add(nullptr);
  const auto e = CatchHostError([&] { r.List(&h.host(), [](const std::string&) {}); });
  EXPECT_EQ(e.number, 32u);
  EXPECT_EQ(e.text, "assert failed: fpQuery!=NULL");
}

TEST(LocalRegistry, The257thRegistrationIsRefused) {
  bbm::SchemeRegistry r;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(r.Add(&FakeQuery<1>), i + 1);
  ose::console_clear();
  EXPECT_EQ(r.Add(&FakeQuery<2>), -1);
  EXPECT_EQ(r.Count(), 256);
  EXPECT_EQ(ose::console_text(),
            "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n");
  EXPECT_EQ(r.Find(2), nullptr);
}

TEST(Registry, LookupHelpers) {
  SchemeHarness h;
  BadBlockMgr::QueryFn fn = &FakeQuery<3>;
  EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(9999, &fn));
  EXPECT_EQ(fn, nullptr);
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(11, &fn));
  const char* name = "x";
  EXPECT_TRUE(BadBlockMgr::BBSchemeGetName(fn, &name));
  EXPECT_STREQ(name, "File System style");
  EXPECT_FALSE(BadBlockMgr::BBSchemeGetName(&NoNameQuery, &name));
  EXPECT_EQ(name, nullptr);

  auto p = h.Params();
  BadBlockMgr* x = reinterpret_cast<BadBlockMgr*>(&p);  // stays as it is on failure
  EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(&NoCtorQuery, &p, &x));
  EXPECT_EQ(x, reinterpret_cast<BadBlockMgr*>(&p));
  ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(&FakeQuery<4>, &p, &x));
  EXPECT_NE(dynamic_cast<BBMgr_Skip*>(x), nullptr);
  x->DeleteObj();
}

}  // namespace
