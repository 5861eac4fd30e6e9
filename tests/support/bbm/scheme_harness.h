// The scheme harness: drives a bad-block scheme the way the NAND algorithm does, on the host
// stand-in and the simulated board, and dumps what the scheme would write.
//
//   bbmtest::SchemeHarness h({.dev_blocks = 64, .max_bad = 4});
//   h.host().set_param("device blocks offset", 3);
//   h.Create(53);                         // construct by unique ID, then Initialize
//   h.Scan({{{5, 9}, {}, {2}, {}}});      // per socket bad blocks, then BadBlocksReadNotify
//   auto map = h.Translation();           // per socket: physical block of each image block
//   auto dev = h.Program();               // per socket: (physical block, page) -> bytes
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "platform/host/sim_host.h"
#include "platform/sim/board.h"

namespace bbmtest {

struct Geometry {
  u32 dev_blocks = 64;
  u32 img_blocks = 64;
  u32 pages_per_block = 4;
  u32 max_bad = 8;
  u32 main_words = 512;
  u32 spare_words = 16;
  u8 bus_width = 8;
  u32 die_area_start = 0;
  u32 die_img_start = 0;
  u32 die_area_end = 0;
  u32 die_img_end = 0;
  u32 whole_max_size = 0;
};

// Per socket (index 0-3): a list of block numbers.
using SocketLists = std::array<std::vector<u32>, 4>;
// One socket's programmed pages: (physical block, page) -> the bytes programmed.
using DeviceImage = std::map<std::pair<u32, u32>, std::vector<u8>>;

// The host stand-in with the order of BlockSelect and BlockSelectDone calls kept as text.
class HarnessHost : public host::SimHost {
 public:
  void BlockSelect(u32 kind, u32 block, u32 selected) override;
  void BlockSelectDone() override;
  std::vector<std::string> select_log;  // "kind:block:selected" and "done"
};

class SchemeHarness {
 public:
  explicit SchemeHarness(const Geometry& g = {});
  ~SchemeHarness();
  SchemeHarness(const SchemeHarness&) = delete;
  SchemeHarness& operator=(const SchemeHarness&) = delete;

  HarnessHost& host() { return host_; }
  const Geometry& geometry() const { return geo_; }
  BadBlockMgr::BB_SCHEME_PARAMS Params();
  // The sockets the programmer reports active (bit s = socket s); all four by default.
  void SetActiveSockets(u32 mask);

  // Sets "Bad block handling type" to `id` and builds the scheme through the registry.
  BadBlockMgr& Construct(u32 id);
  // Construct, then Initialize and NewImageDataNotify, as the algorithm does.
  BadBlockMgr& Create(u32 id);
  BadBlockMgr& scheme() { return *scheme_; }
  bool has_scheme() const { return scheme_ != nullptr; }
  template <class T>
  T& as() {
    return dynamic_cast<T&>(*scheme_);
  }
  // DeleteObj on the scheme (also done by the destructor).
  void Destroy();

  // Reports the bad blocks as the scan does: ResetVariantBeforeBBScan, NewDevicesNotify, one
  // ReportBadBlock per block in ascending order with the mask of the sockets where it is bad.
  void Report(const SocketLists& bad);
  // Report, then ReportBackBadBlock, PostBadBlockInfo and BadBlocksReadNotify; returns the
  // notification's result (true: the scan failed).
  bool Scan(const SocketLists& bad);

  // The host image: img_blocks x pages_per_block pages of m_page_sz_bytes bytes, by default a
  // pattern in which every page differs (PatternByte). Built on first use.
  std::vector<u8>& image();
  static u8 PatternByte(u64 offset) {
    return static_cast<u8>(offset ^ (offset >> 8) ^ (offset >> 16) ^ 0x5A);
  }
  // The bytes of image page (blk, page).
  std::vector<u8> ImagePage(u32 blk, u32 page);
  // The whole host image as one window.
  ImagePageInfo Window();

  // Per socket: the physical block of logical blocks 0 .. blocks - 1 (default NumBlocksProgGet).
  SocketLists Translation(std::optional<u32> blocks = std::nullopt);
  // Per socket: every page the scheme would program for the blocks below NumBlocksProgGet
  // (passing over blocks the host deselected for programming when `honour_selection`), with
  // NumWordsProgPerPageGet bus words of PageDataGet's data; a null pointer programs nothing.
  std::array<DeviceImage, 4> Program(bool honour_selection = true);
  // The BlockSelect calls made so far, as "kind:block:selected" texts, with "done" for each
  // BlockSelectDone.
  const std::vector<std::string>& BlockSelectLog() const { return host_.select_log; }

 private:
  Geometry geo_;
  sim::Board board_;
  HarnessHost host_;
  BadBlockMgr* scheme_ = nullptr;
  bool image_built_ = false;
};

// Runs `fn` and returns the host error it raised; a test failure when it raised none.
host::HostError CatchHostError(const std::function<void()>& fn);

// The registered schemes the module must hold; each family of schemes keeps its rows in a file
// of its own under support/bbm/expected/.
struct ExpectedScheme {
  const char* name;
  int id;
  const char* file;  // as the registry gives it, with the leading "..\"
};
const std::vector<ExpectedScheme>& ExpectedSchemes();

}  // namespace bbmtest
