// What a job sees of a scheme registered under a second name: the layout of one power-up and
// program, for comparing a renamed scheme with the scheme it renames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/bbm/scheme_harness.h"

namespace renamed {

struct Seen {
  bbmtest::SocketLists map;
  bbmtest::Devices devices;
  std::vector<std::string> log;
  std::vector<std::string> selection;
  bool operator==(const Seen&) const = default;
};

// Creates scheme `id` on `g` (after `setup`), scans `bad`, and records the maps, the programmed
// pages, the event log and the host selection.
inline Seen Run(u32 id, const bbmtest::Geometry& g, const bbmtest::SocketLists& bad,
                const std::function<void(bbmtest::SchemeHarness&)>& setup = {}) {
  bbmtest::SchemeHarness h(g);
  if (setup) setup(h);
  h.Create(id);
  Seen s;
  if (h.Scan(bad)) return s;
  s.map = h.Translation();
  s.devices = h.Program();
  s.log = h.host().log();
  // The registry's line names the scheme chosen; the rest must agree.
  if (!s.log.empty() && s.log.front().rfind("Bad blocking scheme = ", 0) == 0)
    s.log.erase(s.log.begin());
  s.selection = h.BlockSelectLog();
  return s;
}

}  // namespace renamed
