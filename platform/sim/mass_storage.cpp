#include "platform/sim/mass_storage.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/fpga.h"

namespace sim {

namespace {
constexpr u32 kBufferSel = 1u << 14;
constexpr u32 kWrap = 1u << 23;
constexpr u32 kHalf = 8192;
constexpr u32 kPage = 512;
}  // namespace

u32 MassStorage::ctrl() const {
  const u32 v = load_be32(regs_.data());
  const bool busy = stuck_busy_ || busy_left_ > 0;
  return (v & ~(kBusy | kErrors | kStart)) | (busy ? kBusy : 0) | errors_;
}

u32 MassStorage::read(u32 a, unsigned width) {
  const u32 o = a - kBase;
  if (o == 0 && width == 4) {
    const u32 v = ctrl();
    if (busy_left_ > 0) --busy_left_;
    return v;
  }
  u32 v = 0;
  for (unsigned i = 0; i < width && o + i < kSize; ++i) v = (v << 8) | regs_[o + i];
  return v;
}

void MassStorage::write(u32 a, u32 value, unsigned width) {
  const u32 o = a - kBase;
  for (unsigned i = 0; i < width && o + i < kSize; ++i)
    regs_[o + i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
  if (o == 0 && width == 4 && (value & kStart)) {
    store_be32(regs_.data(), value & ~kStart);  // start is a strobe
    load_pages();
  }
}

// The wrap point of the running address is the size of the ZV block RAM: the engine and the
// block-RAM copy take page addresses modulo that size, so the stream bytes land where the pages
// started on them read them.
void MassStorage::load_pages() {
  const u32 v = load_be32(regs_.data());
  const u32 pages = ((v >> 24) & 0x3F) + 1;
  const std::size_t n = std::size_t{pages} * kPage;
  buf_.assign(n, 0xFF);
  const std::size_t got = source_ ? source_(buf_.data(), n) : 0;
  errors_ = inject_errors_ | (got < n ? (1u << 11) : 0u);
  if (v & kWrap) {
    const u32 addr = fpga_.ms_bram_addr() / 2;
    fpga_.zv_bram_write(addr, buf_.data(), n);
    fpga_.set_ms_bram_addr(2 * static_cast<u32>((addr + n) % map::kZvBramSize));
  } else {
    const u32 half = (v & kBufferSel) ? kHalf : 0;
    fpga_.zv_bram_write(half, buf_.data(), std::min<std::size_t>(n, map::kZvBramSize - half));
  }
  pages_loaded_ += pages;
  ++loads_;
  busy_left_ = busy_polls;
}

}  // namespace sim
