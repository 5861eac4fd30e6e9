#include "platform/ose/ose.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

constexpr ose::SIGSELECT kAny[] = {0};

class OseTest : public ::testing::Test {
 protected:
  void SetUp() override { self = ose::attach_current("test"); }
  void TearDown() override {
    ose::reset();
    ose::detach_current();
  }
  ose::PROCESS self = 0;
};

TEST_F(OseTest, SelectiveReceiveLeavesOtherSignalsQueuedInOrder) {
  for (ose::SIGSELECT n : {7u, 3u, 9u, 3u}) {
    ose::SIGNAL* s = ose::alloc(8, n);
    ose::send(&s, self);
    EXPECT_EQ(s, nullptr);  // ownership moved
  }
  static const ose::SIGSELECT only3[] = {1, 3};
  for (int i = 0; i < 2; ++i) {
    ose::SIGNAL* s = ose::receive(only3);
    EXPECT_EQ(s->sig_no, 3u);
    EXPECT_EQ(ose::sender(&s), self);
    ose::free_buf(&s);
  }
  ose::SIGNAL* a = ose::receive(kAny);
  ose::SIGNAL* b = ose::receive(kAny);
  EXPECT_EQ(a->sig_no, 7u);
  EXPECT_EQ(b->sig_no, 9u);
  ose::free_buf(&a);
  ose::free_buf(&b);
  EXPECT_EQ(ose::live_buffers(), 0u);
}

std::atomic<ose::PROCESS> g_echo_to{0};
void EchoOnce() {
  ose::SIGNAL* s = ose::receive(kAny);
  ose::SIGNAL* r = ose::alloc(4, s->sig_no + 100);
  ose::send(&r, ose::sender(&s));
  ose::free_buf(&s);
  ose::receive(kAny);  // blocks until killed
}

TEST_F(OseTest, ProcessesExchangeSignalsAndKillEndsABlockedReceive) {
  ose::PROCESS p = ose::spawn("echo", EchoOnce);
  EXPECT_EQ(ose::hunt("echo"), p);
  ose::SIGNAL* s = ose::alloc(4, 5);
  ose::send(&s, p);
  ose::SIGNAL* r = ose::receive(kAny);
  EXPECT_EQ(r->sig_no, 105u);
  EXPECT_EQ(ose::sender(&r), p);
  EXPECT_EQ(ose::sigsize(&r), 4u);
  ose::free_buf(&r);
  ose::kill(p);  // returns once the process has ended
  EXPECT_FALSE(ose::is_alive(p));
  EXPECT_EQ(ose::hunt("echo"), 0u);
}

TEST_F(OseTest, ReceiveWithTimeoutReturnsNull) {
  static const ose::SIGSELECT only4[] = {1, 4};
  ose::SIGNAL* other = ose::alloc(4, 3);
  ose::send(&other, self);
  EXPECT_EQ(ose::receive_w_tmo(20, only4), nullptr);
  ose::SIGNAL* left = ose::receive_w_tmo(20, kAny);
  ASSERT_NE(left, nullptr);
  ose::free_buf(&left);
}

TEST_F(OseTest, TimeIsVirtual) {
  const auto start = std::chrono::steady_clock::now();
  const ose::OSTICK t0 = ose::get_ticks();
  ose::delay(60000);
  EXPECT_EQ(ose::get_ticks() - t0, 60000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ose::set_usec_clock(0xFFFFFFFFu);
  EXPECT_EQ(ose::usec_clock(), 0xFFFFFFFFu);
  EXPECT_EQ(ose::usec_clock(), 0u);  // the 32-bit clock wraps
}

TEST_F(OseTest, ConsoleKeepsLines) {
  ose::console_clear();
  ose::dbg_printf("a %d\n", 1);
  ose::dbg_puts("b");
  ose::dbg_puts("c\n");
  EXPECT_EQ(ose::console_lines(), (std::vector<std::string>{"a 1", "bc"}));
  EXPECT_EQ(ose::console_text(), "a 1\nbc\n");
}

TEST_F(OseTest, DoubleFreeIsAFault) {
  ose::SIGNAL* s = ose::alloc(4, 1);
  ose::SIGNAL* copy = s;
  ose::free_buf(&s);
  EXPECT_EQ(s, nullptr);
  EXPECT_DEATH(ose::free_buf(&copy), "not a live signal");
}

}  // namespace
