/*
 * Runs the load module's entry process, lm_alg_main, and checks what it sends back, what it prints
 * and what it leaves allocated. A session trades signals with the module: signal 3 carries the
 * host's pointer in and the algorithm's pointer back, and signal 4 asks for the algorithm to be
 * destroyed. The module runs as a process of its own, so the tests judge it by replies and by the
 * shared console. The later tests need no process: they compare the configuration block, the
 * signature block and the device definition with values written out here.
 */
#include "entry/lm_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "entry/device_definition.h"
#include "platform/host/module_session.h"
#include "support/alg/rir_fixture.h"
#include "support/hw_fixture.h"

namespace {

using testing_support::BoardTest;

class LmEntryTest : public BoardTest {
 protected:
  // The base fixture goes last, so what it provides is still in place while the OSE and module
  // state are reset.
  void TearDown() override {
    ose::reset();
    LmModuleReset();
    BoardTest::TearDown();
  }
  std::vector<std::string> Console() const { return ose::console_lines(); }
  // The module's process prints after it sends its reply, so a line it prints then may still be
  // on its way when the reply arrives.
  bool WaitForConsole(const std::string& text) const {
    // Polls for at least five seconds in all (2500 waits of 2 ms) and then gives up, so a missing
    // line fails the test instead of hanging it.
    for (int i = 0; i < 2500; ++i) {
      if (ConsoleHas(text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(LmEntryTest, HandshakeHandsOverAWorkingAlgorithmAndUnloadDestroysIt) {
  host::ModuleSession session(host, lm_alg_main);
  TravokAlgorithm* alg = session.Handshake();
  ASSERT_NE(alg, nullptr);
  // Waiting here also fixes the order of the console: this line has to be printed before
  // Initialize() below adds its own, or the ordered comparison at the end could fail.
  ASSERT_TRUE(WaitForConsole("LmAlgInit():  Sent ptr to TravokAlgorithm.\n"));
  EXPECT_EQ(alg->AlgoTypeGet(), static_cast<u32>(AlgorithmTypes::ALGO_TYPE_RIREDUR));
  EXPECT_EQ(alg->GetDevParms(), &device::_parms);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);  // ProgApiPtrSet registered the host
  testing_support::SetBuiltInParams(host);
  EXPECT_EQ(alg->Initialize(), 0);
  EXPECT_TRUE(host.log_contains("FlashAlg:Initialize()"));
  EXPECT_TRUE(host.log_contains("Bad blocking scheme = Skip Bad Blocks"));

  // Signal 4 is acknowledged with a 4-byte signal 4, also a second time.
  for (int i = 0; i < 2; ++i) {
    ose::SIGNAL* s = ose::alloc(4, 4);
    ose::send(&s, session.module_pid());
    // A selection array starts with the count of signal numbers that follow, so this one accepts
    // signal 4 and nothing else.
    static const ose::SIGSELECT ack4[] = {1, 4};
    ose::SIGNAL* ack = ose::receive_w_tmo(5000, ack4);
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ose::sigsize(&ack), 4u);
    EXPECT_EQ(ose::sender(&ack), session.module_pid());
    ose::free_buf(&ack);
  }
  // The device's algorithm is built, initialised and destroyed once: the second signal 4
  // destroyed nothing.
  const std::vector<std::string> expected = {
      "TravokAlgorithm Constructed",
      "RirEdur CtorInit",
      "LmAlgInit():  Received ptr to ProgAPI",
      "LmAlgInit():  Sent ptr to TravokAlgorithm.",
      "TravokAlgorithm Initialized",
      "TravokAlg Destruct: manual delete from LM_Phapi buffer",
      "RirEdur dtor",
  };
  // Other console lines are ignored, but repeats of an expected line are kept, so a second
  // destructor run would make the lists differ.
  std::vector<std::string> seen;
  for (const std::string& line : Console())
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  EXPECT_EQ(seen, expected);
  // The algorithm lived in the LM_Phapi pool, so a count of zero shows that its destruction also
  // gave the buffer back.
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
}

TEST_F(LmEntryTest, SignalThreeAfterTheHandshakeIsUnknown) {
  host::ModuleSession session(host, lm_alg_main);
  ASSERT_NE(session.Handshake(), nullptr);
  ose::SIGNAL* s = ose::alloc(sizeof(ose::PtrSignal), 3);
  ose::send(&s, session.module_pid());
  EXPECT_TRUE(session.Unload());
  EXPECT_TRUE(ConsoleHas("LmAlgInit(): Received unknown signal\n"));
  // Counts the unknown signal too: the module has to free a buffer it has no use for.
  EXPECT_EQ(ose::live_buffers(), 0u);
}

TEST_F(LmEntryTest, FailedCreationNeverAnswersSignalThreeButAcknowledgesFour) {
  SetAlgoCreateHook([]() -> TravokAlgorithm* { return nullptr; });
  host::ModuleSession session(host, lm_alg_main);
  // Null is the passing result. The signal 3 sent here is the one reported as unknown in the
  // console lines below.
  EXPECT_EQ(session.Handshake(200), nullptr);
  EXPECT_TRUE(session.RequestDestroy());
  // Compares the whole console, so a constructor or destructor line would fail the test as well.
  EXPECT_EQ(Console(), (std::vector<std::string>{"LmAlgInit():  Unable to create algorithm.",
                                                 "LmAlgInit(): Received unknown signal"}));
}

// The reply and the module's number are atomic because two processes use them. g_host is a plain
// pointer and must be set before OtherHostProcess is spawned.
std::atomic<TravokAlgorithm*> g_reply{nullptr};
std::atomic<ose::PROCESS> g_module{0};
host::SimHost* g_host = nullptr;
void OtherHostProcess() {
  ose::SIGNAL* s = ose::alloc(sizeof(ose::PtrSignal), 3);
  // The signal holds an untyped pointer, so the conversion to the ProgAPI base has to be made
  // here, while the compiler still knows the real type.
  s->ptr_sig.ptr = static_cast<ProgAPI*>(g_host);
  ose::send(&s, g_module);
  static const ose::SIGSELECT only3[] = {1, 3};
  ose::SIGNAL* r = ose::receive(only3);
  g_reply = static_cast<TravokAlgorithm*>(r->ptr_sig.ptr);
  ose::free_buf(&r);
  ose::receive(only3);  // wait to be stopped
}

TEST_F(LmEntryTest, TheReplyGoesToTheSenderOfSignalThree) {
  // Makes the test itself a process that could receive signals; without that, the check that
  // nothing arrived would prove nothing.
  ose::attach_current("host");
  g_host = &host;
  g_module = ose::spawn("4827705A", lm_alg_main);
  const ose::PROCESS other = ose::spawn("other host", OtherHostProcess);
  for (int i = 0; i < 500 && !g_reply; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_NE(g_reply.load(), nullptr);
  // A count of zero selects every signal number, so a stray reply of any kind would be noticed.
  static const ose::SIGSELECT any[] = {0};
  EXPECT_EQ(ose::receive_w_tmo(50, any), nullptr);  // nothing came to this process
  ose::kill(other);
  ose::kill(g_module);
}

// Reads a big-endian word of a data block.
u32 Word(const std::array<u8, kLmConfigurationSize>& a, std::size_t off) {
  return load_be32(a.data() + off);
}
// Stops at the first zero byte or after max bytes, so a field without a terminator is not read
// past its end.
std::string Text(const u8* p, std::size_t max) {
  std::size_t n = 0;
  while (n < max && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The text starts at 68, right after the 32-byte name at 36. The word at 8 is the text's length
// without a terminator, so changing a setting's length changes that word too.
TEST(LmBlocksTest, ConfigurationBlock) {
  const auto& c = lm_configuration;
  EXPECT_EQ(Word(c, 0), 0x2BAD4ADAu);
  EXPECT_EQ(Word(c, 4), 4096u);
  EXPECT_EQ(Word(c, 8), 270u);
  for (std::size_t off : {12u, 16u, 24u, 28u, 32u}) EXPECT_EQ(Word(c, off), 0u) << off;
  EXPECT_EQ(Text(c.data() + 36, 32), "OSE load module");
  const std::string text = Text(c.data() + 68, 4096);
  EXPECT_EQ(text,
            "OSE_LM_IDENTITY=4827705A\n"
            "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
            "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
            "OSE_LM_POOL_SIZE=0x8000\n"
            "OSE_LM_SUPERVISOR_MODE=YES\n"
            "OSE_LM_MAIN_NAME=4827705A\n"
            "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
            "OSE_LM_MAIN_PRIORITY=20\n");
  EXPECT_EQ(text.size(), Word(c, 8));
  // From 68 + 270 = 338 to the end, the block must be zero.
  for (std::size_t i = 68 + text.size(); i < c.size(); ++i) ASSERT_EQ(c[i], 0) << i;
}

TEST(LmBlocksTest, SignatureBlock) {
  const auto& s = algo_signature;
  EXPECT_EQ(s.size(), 1040u);
  EXPECT_EQ(Text(s.data(), 40), "Quillmark Corporation Algorithm");
  // The 40-byte name and 1000 bytes for the text fill the 1040 bytes exactly.
  const std::string text = Text(s.data() + 40, 1000);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  // The last line has no newline after it, so the loop leaves it over; four newlines give five
  // lines.
  lines.push_back(text.substr(start));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "OS=OSE 4.3.1");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("Compiler=.+")));
  EXPECT_TRUE(std::regex_match(
      lines[2], std::regex("Builddate=(January|February|March|April|May|June|July|August|"
                           "September|October|November|December) [1-9][0-9]? [0-9]{4} "
                           "[0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << lines[2];
  EXPECT_EQ(lines[3], "Encryption=1");
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("Signature=[0-9A-F]{64}")));
  for (std::size_t i = 40 + text.size(); i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
}

TEST(DeviceDefinitionTest, XT61M4G8D2TA) {
  EXPECT_EQ(device::alg_params.blocks, 2048u);
  EXPECT_EQ(device::alg_params.pages_per_block, 64u);
  EXPECT_EQ(device::alg_params.main_size + device::alg_params.spare_size, 4352u);
  EXPECT_EQ(device::alg_params.address_style, 6u);
  EXPECT_EQ(device::alg_params.pinCE, 8u);
  EXPECT_EQ(device::alg_params.pinCtl2, 0xBBu);
  EXPECT_EQ(u16{device::_parms.manufacturer_id}, 0x98);
  EXPECT_EQ(u16{device::_parms.device_id}, 0xAC);
  EXPECT_EQ(device::_parms.data_width, 8);
  EXPECT_EQ(u16{device::_parms.voltage_vcc}, 180);
  EXPECT_EQ(u16{device::_parms.voltage_vpp}, 0);
  // The second sector starts one block in, 64 pages of 4352 bytes = 278528, so sector addresses
  // count the spare bytes too.
  EXPECT_EQ(u32{device::_sects.sector[1].start}, 64u * 4352u);
}

}  // namespace
