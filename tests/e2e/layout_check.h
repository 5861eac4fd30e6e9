// The end-to-end check for any scheme: a whole job lays the image into four sockets, and every
// page of every device must hold exactly what the scheme harness's Program() says the scheme
// writes, on top of the factory marks of its bad blocks; every other page stays erased.
//
//   const nandprog::Geometry g = e2e::ShrinkDevice();
//   nandprog::JobConfig cfg = e2e::SchemeJob(53, g, 30, {{2, {1, 7}}, {4, {0, 40}}});
//   e2e::ExpectJobLayout(cfg);
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/bbm/scheme_harness.h"

namespace e2e {

// A job on geometry `g` (the device definition must describe it, see ShrinkDevice) that
// programs and verifies `image_blocks` sample blocks through scheme `id`, with the built-in
// device's parameters, then `params`, and the sockets' factory bad blocks.
nandprog::JobConfig SchemeJob(u32 id, const nandprog::Geometry& g, u32 image_blocks,
                              const std::map<u32, std::set<u32>>& bad,
                              const std::vector<nandprog::Param>& params = {});

// The harness geometry of a job's device, with the module's bad-block allowance `max_bad`.
bbmtest::Geometry HarnessGeometry(const nandprog::Geometry& g, u32 max_bad);

// The scheme harness as the job's module meets the scheme: the job's geometry, its host
// parameters and image, its sockets in use, and a scan that finds `bad` (per host socket 1-4).
// `setup` runs after the harness is built and before the scheme is created (opt-outs,
// options).
std::unique_ptr<bbmtest::SchemeHarness> HarnessFor(
    const nandprog::JobConfig& cfg, const std::array<std::set<u32>, 4>& bad,
    const std::function<void(bbmtest::SchemeHarness&)>& setup = {});

// A mark page of a factory-bad block as the simulated device holds it: erased, with 0x00 in
// the bus word at the mark offset of the spare area (in every spare word with
// `mark_whole_spare`).
std::vector<u8> FactoryMarkPage(const nandprog::Geometry& g);

// How the module's power-up reads the factory marks of each block: the pages it reads (option
// word 4, "SFSPCFY: reserved4": pages 0 and 1 unless its mark-page bits name others), the spare
// word it compares where no mark list is given (the scheme's mark offset, else the device's),
// and whether it programs 0x00 over those pages of the blocks it found bad ("Fill00 to Initial
// BB"). With option word 4 bit 7 it compares with 0, not 0xFFFF, and takes the sockets that do
// not mismatch for bad: a mark word of 0x00 is bad all the same, but a mark list that asks for
// every listed word to differ from 0xFFFF finds a block bad by any one word of 0.
struct FactoryScan {
  std::vector<u32> pages = {0, 1};
  std::optional<u32> column;  // unset: the device's mark offset
  bool fill00 = false;
  bool zero_is_bad = false;  // option word 4 bit 7
};

// The blocks of `factory_bad` that the module's power-up scan finds bad with the scheme of `h`
// (created): those whose mark the scan reads. It reads none when its pages are not the device's
// mark pages, or when it compares another spare word than the marked one; a scheme's special
// mark list tests the spare words it names and may pass over a mark elsewhere. The module takes
// a block it passes over for a good one, erases and programs it.
std::set<u32> MarksTheScanSees(bbmtest::SchemeHarness& h, const nandprog::Geometry& g,
                               const std::set<u32>& factory_bad, const FactoryScan& scan = {});

// "" or the first page of a device that differs from what it must hold: the factory marks of
// its bad blocks (0x00 at the mark offset of the mark pages; none in blocks `erased` lost them),
// ANDed with the pages `written`, every other page erased. The factory-bad blocks `unseen` are
// ones the scan took for good (MarksTheScanSees): the job may have erased them, so their mark
// pages may hold the mark or not. Pages `zeroed` of the other factory-bad blocks (not erased)
// hold 0x00 throughout: the scan's fill (FactoryScan::fill00).
std::string DeviceMismatch(const nandprog::Geometry& g, const std::set<u32>& factory_bad,
                           const std::set<u32>& erased, const bbmtest::DeviceImage& written,
                           const PageSource& pages, const std::set<u32>& unseen = {},
                           const std::vector<u32>& zeroed = {});

// Checks the devices of `job` (run from `cfg`, passed) against the harness's Program() for the
// blocks the scan saw by `scan` (MarksTheScanSees): the factory-bad blocks it passed over may have
// lost their marks, the pages it filled hold 0x00. Returns the blocks it saw, per host socket - 1.
std::array<std::set<u32>, 4> ExpectScannedLayout(const nandprog::JobConfig& cfg, nandprog::Job& job,
                                                 const FactoryScan& scan = {});

// Runs the job, expects it to pass, and checks every device against the harness's Program()
// for the bad blocks the module's scan saw (MarksTheScanSees). Returns the job's result for
// further checks.
nandprog::JobResult ExpectJobLayout(const nandprog::JobConfig& cfg,
                                    const std::function<void(bbmtest::SchemeHarness&)>& setup = {});

}  // namespace e2e
