#include "platform/host/sim_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host/image_memory.h"
#include "support/hw_fixture.h"

namespace {

TEST(SimHostTest, ParametersNumbersAndTexts) {
  host::SimHost h;
  h.set_param("Verify Level", 3);
  h.set_param_text("Name", "abcdefgh");
  u32 v = 0;
  EXPECT_TRUE(h.ParamValueGet("Verify Level", &v));
  EXPECT_EQ(v, 3u);
  EXPECT_FALSE(h.ParamValueGet("Name", &v));
  EXPECT_FALSE(h.ParamValueGet("Verify Level ", &v));  // names match exactly
  char buf[6];
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_TRUE(h.ParamStringGet("Name", buf, 4));
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[4], 'Z');  // nothing written past the given size
  EXPECT_FALSE(h.ParamStringGet("Verify Level", buf, sizeof buf));
}

TEST(SimHostTest, ParameterSourcesAnswerOnlyNamesNotSet) {
  host::SimHost h;
  h.set_param("Set", 1);
  h.set_param_text("Text", "abc");
  std::vector<std::string> asked;
  h.value_source = [&](const std::string& name) -> std::optional<u32> {
    asked.push_back(name);
    return name == "Missing" ? std::nullopt : std::optional<u32>(7);
  };
  h.text_source = [&](const std::string& name) -> std::optional<std::string> {
    asked.push_back("text " + name);
    return std::string("from source");
  };
  u32 v = 0;
  EXPECT_TRUE(h.ParamValueGet("Set", &v));
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(h.ParamValueGet("Text", &v));  // a text stays a text
  EXPECT_TRUE(h.ParamValueGet("Other", &v));
  EXPECT_EQ(v, 7u);
  EXPECT_FALSE(h.ParamValueGet("Missing", &v));
  char buf[32];
  EXPECT_TRUE(h.ParamStringGet("Text", buf, sizeof buf));
  EXPECT_STREQ(buf, "abc");
  EXPECT_FALSE(h.ParamStringGet("Set", buf, sizeof buf));  // a number stays a number
  EXPECT_TRUE(h.ParamStringGet("Other", buf, 5));
  EXPECT_STREQ(buf, "from");
  EXPECT_EQ(asked, (std::vector<std::string>{"Other", "Missing", "text Other"}));
}

TEST(SimHostTest, HoldsOnlyTheBytesOfOneLiveBlock) {
  host::SimHost h;
  auto* a = static_cast<u8*>(h.MemAlloc(100));
  auto* b = static_cast<u8*>(h.MemAlloc(0));
  EXPECT_TRUE(h.holds(a, 100));
  EXPECT_TRUE(h.holds(a + 99, 1));
  EXPECT_TRUE(h.holds(a + 100, 0));
  EXPECT_FALSE(h.holds(a + 1, 100));
  EXPECT_TRUE(h.holds(b, 1));  // MemAlloc(0) gives one byte
  u8 local[4];
  EXPECT_FALSE(h.holds(local, 1));
  h.MemFree(a);
  EXPECT_FALSE(h.holds(a, 1));
  h.MemFree(b);
}

TEST(SimHostTest, MemoryIsTrackedAndFailuresInjected) {
  host::SimHost h;
  void* a = h.MemAlloc(100);
  void* b = h.MemAlloc(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(h.outstanding_allocations(), 2u);
  EXPECT_EQ(h.outstanding_bytes(), 100u);
  h.MemFree(a);
  h.MemFree(b);
  h.MemFree(nullptr);
  EXPECT_EQ(h.outstanding_allocations(), 0u);
  h.fail_alloc_after(2);
  void* c = h.MemAlloc(8);
  EXPECT_EQ(h.MemAlloc(8), nullptr);
  EXPECT_NE(h.MemAlloc(8), nullptr);
  h.fail_alloc_at_least(1000);
  EXPECT_EQ(h.MemAlloc(1000), nullptr);
  h.MemFree(c);
  int local = 0;
  EXPECT_DEATH(h.MemFree(&local), "did not give out");
}

TEST(SimHostTest, BlockSelectionTakesEffectAtDone) {
  host::SimHost h;
  EXPECT_TRUE(h.BlockSelected(1, 7));
  h.BlockSelect(1, 7, 0);
  EXPECT_TRUE(h.BlockSelected(1, 7));
  h.BlockSelectDone();
  EXPECT_FALSE(h.BlockSelected(1, 7));
  EXPECT_TRUE(h.BlockSelected(0, 7));  // the erase list is separate
  h.BlockSelect(1, 7, 1);
  h.BlockSelectDone();
  EXPECT_TRUE(h.BlockSelected(1, 7));
  EXPECT_EQ(h.block_selects(), (std::vector<host::BlockSelectRecord>{{1, 7, 0}, {1, 7, 1}}));
  EXPECT_EQ(h.block_select_done_count(), 2u);
}

TEST(SimHostTest, SocketFailuresAreRecordedAndAnswered) {
  host::SimHost h;
  EXPECT_TRUE(h.SocketFail(AlgorithmTypes::DEV_OP_PROGRAM, 0x4, 0x11003, 0xC0));
  h.socket_fail_policy = [](const host::SocketFailRecord& r) { return r.mask != 0x2; };
  EXPECT_FALSE(h.SocketFail(AlgorithmTypes::DEV_OP_VERIFY, 0x2, 1, 2));
  ASSERT_EQ(h.socket_fails().size(), 2u);
  EXPECT_EQ(h.socket_fails()[0],
            (host::SocketFailRecord{AlgorithmTypes::DEV_OP_PROGRAM, 0x4, 0x11003, 0xC0}));
}

TEST(SimHostTest, ErrorRaiseThrowsHostError) {
  host::SimHost h;
  try {
    h.ErrorRaise(553, 42, "file", "text");
    FAIL();
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.number, 553u);
    EXPECT_EQ(e.line, 42u);
    EXPECT_EQ(e.file, "file");
    EXPECT_EQ(e.text, "text");
  }
  EXPECT_HOST_ERROR(h.ErrorRaise(33, 1, "f", nullptr), 33, "");
}

TEST(SimHostTest, ImageBuffersAndSize) {
  host::SimHost h;
  h.set_image({1, 2, 3, 4, 5});
  EXPECT_STREQ(h.EnvStringGet(18), "5");
  h.set_image_size(1024);
  EXPECT_STREQ(h.EnvStringGet(18), "1024");
  u8 buf[4] = {};
  u8* p = buf;
  EXPECT_EQ(h.ImageBufGet(1, &p, 3), 3u);
  EXPECT_EQ(p, buf);
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[2], 4);
  EXPECT_EQ(h.ImageBufGet(3, &p, 4), 2u);  // short: fewer than asked
  EXPECT_EQ(h.ImageBufGet(9, &p, 4), 0u);
  u8* given = nullptr;  // the host supplies the buffer
  EXPECT_EQ(h.ImageBufGet(0, &given, 2), 2u);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given[1], 2);
  h.MemFree(given);
  u8* base = nullptr;
  h.ImageBaseGet(&base);
  EXPECT_EQ(base, h.image().data());
}

// One work space for the host's life: 2 MiB unless a test sets another size, the same address
// at every call, none at all with size 0.
TEST(SimHostTest, WorkSpaceIsOneBufferOfSettableSize) {
  host::SimHost h;
  u8* a = nullptr;
  EXPECT_EQ(h.WorkSpaceGet(&a), 2u * 1024 * 1024);
  ASSERT_NE(a, nullptr);
  a[0] = 0x12;
  a[2u * 1024 * 1024 - 1] = 0x34;
  u8* b = nullptr;
  EXPECT_EQ(h.WorkSpaceGet(&b), 2u * 1024 * 1024);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b[0], 0x12);
  h.set_work_space_size(33791);
  EXPECT_EQ(h.WorkSpaceGet(&b), 33791u);
  ASSERT_NE(b, nullptr);
  b[33790] = 1;
  h.set_work_space_size(0);
  EXPECT_EQ(h.WorkSpaceGet(&b), 0u);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(h.work_space_calls(), 4u);
  EXPECT_EQ(h.outstanding_allocations(), 0u);  // not host memory of MemAlloc
}

// A data parameter reaches the module as a copy in host memory, which the module gives back;
// a name without data (or holding a number) answers 0 and leaves the pointer alone.
TEST(SimHostTest, DataParametersAreCopiesInHostMemory) {
  host::SimHost h;
  h.set_param_data("SIGNATURE", {1, 2, 3});
  h.set_param("Number", 7);
  u8 keep = 0;
  u8* p = &keep;
  EXPECT_EQ(h.SFDataGet("Number", &p), 0u);
  EXPECT_EQ(h.SFDataGet("Nothing", &p), 0u);
  EXPECT_EQ(p, &keep);
  ASSERT_EQ(h.SFDataGet("SIGNATURE", &p), 3u);
  EXPECT_EQ(std::vector<u8>(p, p + 3), (std::vector<u8>{1, 2, 3}));
  p[0] = 9;  // the host's own block is not changed
  EXPECT_EQ(h.outstanding_allocations(), 1u);
  h.MemFree(p);
  u8* q = nullptr;
  ASSERT_EQ(h.SFDataGet("SIGNATURE", &q), 3u);
  EXPECT_EQ(q[0], 1);
  h.MemFree(q);
  EXPECT_TRUE(h.params_asked().count("Nothing"));
  // Without memory for the copy the host has nothing to give.
  h.fail_alloc_after(1);
  q = nullptr;
  EXPECT_EQ(h.SFDataGet("SIGNATURE", &q), 0u);
  EXPECT_EQ(q, nullptr);
  // A number or an empty block replaces the data.
  h.set_param("SIGNATURE", 1);
  EXPECT_EQ(h.SFDataGet("SIGNATURE", &q), 0u);
  h.set_param_data("SIGNATURE", {5});
  h.set_param_data("SIGNATURE", {});
  EXPECT_EQ(h.SFDataGet("SIGNATURE", &q), 0u);
  EXPECT_EQ(h.outstanding_allocations(), 0u);
}

TEST(SimHostTest, SocketStatesAndStop) {
  host::SimHost h;
  EXPECT_EQ(h.SocketStateGet(2), 1u);
  h.SocketStateSet(4, 2);
  EXPECT_EQ(h.SocketStateGet(2), 0u);
  h.SocketStateSet(1, 2);
  EXPECT_EQ(h.SocketStateGet(2), 1u);
  EXPECT_EQ(h.SocketStateGet(5), 0u);
  h.stop_after(3);
  EXPECT_EQ(h.AbortCheck(), 0u);
  EXPECT_EQ(h.AbortCheck(), 0u);
  EXPECT_NE(h.AbortCheck(), 0u);
  EXPECT_NE(h.AbortCheck(), 0u);
  EXPECT_EQ(h.calls_starting("SocketStateSet"),
            (std::vector<std::string>{"SocketStateSet(4,2)", "SocketStateSet(1,2)"}));
}

// An image file mapped into memory is the host's image memory as the module sees it; a write into
// that memory never reaches the file. Files that cannot be mapped are named in the error.
TEST(SimHostTest, AMappedImageFileIsTheImageMemory) {
  const auto dir =
      std::filesystem::path(::testing::TempDir()) / ("sim_host_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<u8> bytes(10000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7);
  const auto file = dir / "image.bin";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  {
    host::SimHost h;
    h.set_image({1, 2, 3});
    host::ImageMemory m = host::MapImageFile(file.string());
    ASSERT_EQ(m.size, bytes.size());
    ASSERT_NE(m.data, nullptr);
    u8* const data = m.data;
    h.set_image_memory(std::move(m));
    EXPECT_TRUE(h.image().empty());
    EXPECT_EQ(h.image_bytes(), bytes.size());
    u8* base = nullptr;
    h.ImageBaseGet(&base);
    EXPECT_EQ(base, data);
    EXPECT_STREQ(h.EnvStringGet(18), "10000");
    u8 buf[4];
    u8* p = buf;
    EXPECT_EQ(h.ImageBufGet(9998, &p, 4), 2u);
    EXPECT_EQ(buf[0], bytes[9998]);
    EXPECT_EQ(buf[1], bytes[9999]);
    data[5] = 0;  // written in memory only
    h.set_image({9});
    EXPECT_EQ(h.image_bytes(), 1u);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<u8> on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(on_disk, bytes);

  std::ofstream(dir / "empty.bin").close();
  const host::ImageMemory empty = host::MapImageFile((dir / "empty.bin").string());
  EXPECT_EQ(empty.size, 0u);
  for (const auto& bad : {dir / "missing.bin", dir}) {
    try {
      host::MapImageFile(bad.string());
      ADD_FAILURE() << bad << " was mapped";
    } catch (const std::system_error& e) {
      EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
