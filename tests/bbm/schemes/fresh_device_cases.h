// Shared by the schemes whose power-up reads back what they programmed: a device without it among
// devices with it fails a socket, and the host's answer to that failure decides the power-up.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/bbm/scheme_harness.h"

namespace freshcases {

// The power-up of `mixed` reports `failed`: the host's "stop" answer fails that power-up, the
// next power-up of `whole` passes without failures (the answer is not kept), and a "go on"
// answer lets the power-up of `mixed` pass.
inline void ExpectStopAnswerDecidesPowerUp(bbmtest::SchemeHarness& h, const bbmtest::Devices& mixed,
                                           const bbmtest::Devices& whole,
                                           const std::vector<host::SocketFailRecord>& failed) {
  h.host().clear_socket_fails();
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.PowerUp(mixed)) << "the host asked to stop";
  EXPECT_EQ(h.host().socket_fails(), failed);
  h.host().clear_socket_fails();
  EXPECT_FALSE(h.PowerUp(whole)) << "a later power-up without the failure";
  EXPECT_TRUE(h.host().socket_fails().empty());

  h.host().socket_fail_answer = true;
  EXPECT_FALSE(h.PowerUp(mixed)) << "the host let the others go on";
  EXPECT_EQ(h.host().socket_fails(), failed);
}

// `h` holds a scheme created with "bad block detection" 2. Its tables are programmed for `bad`,
// then socket `fresh`'s device is erased: the host's answer to the socket's failure decides the
// power-up as above.
inline void ExpectStopAnswerFailsPowerUp(bbmtest::SchemeHarness& h, const bbmtest::SocketLists& bad,
                                         u32 fresh) {
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  bbmtest::Devices mixed = dev;
  mixed[fresh].clear();
  ExpectStopAnswerDecidesPowerUp(h, mixed, dev,
                                 {{AlgorithmTypes::DEV_OP_MISC, 1u << fresh, 0x4242, 1}});
}

}  // namespace freshcases
