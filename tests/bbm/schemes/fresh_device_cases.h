// Shared by the table schemes whose power-up reads their tables back: a device without a table
// among devices with one fails its socket (code 0x4242), and the host's answer to that failure
// decides the power-up.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/bbm/scheme_harness.h"

namespace freshcases {

// `h` holds a scheme created with "bad block detection" 2. Its tables are programmed for `bad`,
// then socket `fresh`'s device is erased: the host's "stop" answer to the socket's failure fails
// that power-up, the next power-up with every table in place passes (the answer is not kept),
// and a "go on" answer lets the power-up pass.
inline void ExpectStopAnswerFailsPowerUp(bbmtest::SchemeHarness& h, const bbmtest::SocketLists& bad,
                                         u32 fresh) {
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  bbmtest::Devices mixed = dev;
  mixed[fresh].clear();
  const std::vector<host::SocketFailRecord> failed = {
      {AlgorithmTypes::DEV_OP_MISC, 1u << fresh, 0x4242, 1}};

  h.host().clear_socket_fails();
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.PowerUp(mixed)) << "the host asked to stop";
  EXPECT_EQ(h.host().socket_fails(), failed);
  h.host().clear_socket_fails();
  EXPECT_FALSE(h.PowerUp(dev)) << "a later power-up with every table";
  EXPECT_TRUE(h.host().socket_fails().empty());

  h.host().socket_fail_answer = true;
  EXPECT_FALSE(h.PowerUp(mixed)) << "the host let the others go on";
  EXPECT_EQ(h.host().socket_fails(), failed);
}

}  // namespace freshcases
