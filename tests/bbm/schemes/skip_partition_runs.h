// Shared by the tests of the numbered-partition skip schemes that repeat the Qualcomm
// multiple-partition layout: one scheme built, set up, scanned and programmed, with what it
// gave (scheme name, selection log, maps, device contents, mark list), so that a scheme can be
// compared with the one whose layout it repeats.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace skipruns {

struct Run {
  std::vector<std::string> selects;
  bbmtest::SocketLists map;
  bbmtest::Devices dev;
  std::optional<std::vector<u16>> marks;
  std::vector<host::SocketFailRecord> fails;
  std::vector<std::string> log;
};

// Builds scheme `id` on `geo`, sets it up with `setup`, reports `bad` and programs.
inline Run LayOut(u32 id, const bbmtest::Geometry& geo,
                  const std::function<void(bbmtest::SchemeHarness&)>& setup,
                  const bbmtest::SocketLists& bad) {
  bbmtest::SchemeHarness h(geo);
  setup(h);
  Run r;
  h.Create(id);
  r.selects = h.BlockSelectLog();
  r.marks = h.SpecialMarks();
  h.Scan(bad);
  r.map = h.Translation();
  r.dev = h.Program();
  r.fails = h.host().socket_fails();
  r.log = h.host().log();
  return r;
}

}  // namespace skipruns
