/*
 * Saves simulated devices to files and fills a device from such a file again. Both directions rely
 * on one layout without a header: the page's place in the file is its block and page number.
 * WriteDumps goes through the sockets after a job and reports trouble as a text. LoadDeviceImage
 * reads a block at a time, sends pages with data through ProgramPage as bus cycles, and collects
 * the blocks HoldsMark recognises; it throws on failure.
 */
#include "tools/nandprog/dump.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tools/nandprog/job.h"

namespace nandprog {

namespace {

constexpr u8 kProgram = 0x80;
constexpr u8 kProgramConfirm = 0x10;
// Bit 0 of the status byte, set when a program has failed.
constexpr u8 kStatusFail = 0x01;

// Whether a page (main then spare, as page() shows it) holds the factory mark.
bool HoldsMark(const sim::NandConfig& c, const u8* page) {
  const u32 word = c.bus_width / 8;
  // Positions count bus words, so the byte offset is scaled: with 4096 main words, mark offset 0
  // and a 16-bit bus, the mark starts at byte 8192.
  const u8* mark = page + std::size_t{c.main_words + c.mark_offset} * word;
  // Here just one byte of the word carries the mark. Words are stored high byte first, so index 0
  // is the high lane and 1 the low one.
  if (c.bus_width == 16 && c.mark_8bit) return mark[c.mark_lane_high ? 0 : 1] == 0x00;
  // Otherwise each byte of the word has to be 0x00: one on an 8-bit bus, two on a 16-bit one.
  for (u32 i = 0; i < word; ++i)
    if (mark[i] != 0x00) return false;
  return true;
}

// One page program: 0x80, the column (0) and row address cycles, the page's bus words, 0x10,
// then the polls until the device is ready.
void ProgramPage(sim::NandDevice& dev, u32 block, u32 page, const u8* bytes) {
  const sim::NandConfig& c = dev.config();
  dev.command(kProgram);
  for (u32 i = 0; i < c.column_cycles; ++i) dev.address(0);
  const u32 row = block * c.pages_per_block + page;
  // The row goes out low byte first. Block 5, page 3 with 64 pages per block is row 323 = 0x143,
  // sent as 0x43, then 0x01.
  for (u32 i = 0; i < c.row_cycles; ++i) dev.address(static_cast<u8>(row >> (8 * i)));
  // The length is in bus words, not bytes.
  dev.write_data_block(bytes, c.main_words + c.spare_words);
  dev.command(kProgramConfirm);
  while (dev.busy()) dev.tick();
  // The status tells the result only once the device is no longer busy, so this follows the
  // polling loop.
  if (dev.status() & kStatusFail)
    throw std::runtime_error("the device refused block " + std::to_string(block) + " page " +
                             std::to_string(page));
}

}  // namespace

std::filesystem::path DumpFile(const std::filesystem::path& dir, u32 socket, bool otp) {
  return dir / ("socket" + std::to_string(socket) + (otp ? ".otp.bin" : ".bin"));
}

void WriteDeviceImage(const sim::NandDevice& dev, std::ostream& out) {
  const u32 ppb = dev.config().pages_per_block;
  const std::vector<u8> erased(dev.page_bytes(), 0xFF);
  for (u32 b = 0; b < dev.total_blocks(); ++b) {
    for (u32 p = 0; p < ppb; ++p) {
      // Erased pages are written too, from one shared buffer, because a skipped page would shift
      // the ones after it.
      if (dev.page_is_erased(b, p)) {
        out.write(reinterpret_cast<const char*>(erased.data()),
                  static_cast<std::streamsize>(erased.size()));
      } else {
        const std::vector<u8> page = dev.page(b, p);
        out.write(reinterpret_cast<const char*>(page.data()),
                  static_cast<std::streamsize>(page.size()));
      }
    }
  }
}

// Stops at the first failure; files already written for earlier sockets stay.
std::string WriteDumps(Job& job, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot make dump directory " + Quote(dir.string()) + ": " + ec.message();
  for (u32 s = 1; s <= 4; ++s) {
    const auto path = DumpFile(dir, s);
    const auto otp_path = DumpFile(dir, s, true);
    const bool used = std::find(job.config().sockets.begin(), job.config().sockets.end(), s) !=
                      job.config().sockets.end();
    const sim::NandDevice* dev = used ? job.board().device(Dut(s)) : nullptr;
    // A socket not in use, or empty, has no dump of this job: an earlier job's goes.
    if (!dev || dev->config().otp_pages == 0) {
      // Removing a file that does not exist sets no error, so a fresh directory passes.
      std::filesystem::remove(otp_path, ec);
      if (ec) return "cannot remove " + Quote(otp_path.string()) + ": " + ec.message();
    }
    if (!dev) {
      std::filesystem::remove(path, ec);
      if (ec) return "cannot remove " + Quote(path.string()) + ": " + ec.message();
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + Quote(path.string()) + ": " + std::strerror(errno);
    WriteDeviceImage(*dev, out);
    // Closed before the check, so that an error in flushing the last bytes is seen.
    out.close();
    if (!out) return "cannot write " + Quote(path.string());
    // An old OTP file of this socket has already been removed above.
    if (dev->config().otp_pages == 0) continue;
    // A failed open needs no check of its own: the stream stays failed through the writes and is
    // reported after close().
    std::ofstream otp(otp_path, std::ios::binary | std::ios::trunc);
    for (u32 p = 0; p < dev->config().otp_pages; ++p) {
      const std::vector<u8> page = dev->otp_page(p);
      otp.write(reinterpret_cast<const char*>(page.data()),
                static_cast<std::streamsize>(page.size()));
    }
    otp.close();
    if (!otp) return "cannot write " + Quote(otp_path.string());
  }
  return "";
}

std::set<u32> LoadDeviceImage(sim::NandDevice& dev, std::istream& in) {
  const sim::NandConfig& c = dev.config();
  const std::size_t page_bytes = dev.page_bytes();
  std::vector<u8> block(page_bytes * c.pages_per_block);
  const std::vector<u8> erased(page_bytes, 0xFF);
  std::set<u32> marked;
  // Power and chip enables come first, as ProgramPage drives the device over its bus.
  dev.set_power(true);
  for (u32 pin : c.die_ce_pins) dev.set_chip_enable(pin, true);
  for (u32 b = 0; b < dev.total_blocks(); ++b) {
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (!in)
      throw std::runtime_error("the dump ends in block " + std::to_string(b) + " of " +
                               std::to_string(dev.total_blocks()));
    // Without this start value, a device with no mark pages would have each of its blocks taken as
    // marked.
    bool all_marked = !c.mark_pages.empty();
    for (u32 p = 0; p < c.pages_per_block; ++p) {
      const u8* page = block.data() + p * page_bytes;
      // A page of 0xFF alone matches the erased device already, so it is left unprogrammed.
      if (std::memcmp(page, erased.data(), page_bytes) != 0) ProgramPage(dev, b, p, page);
    }
    // One mark page without the mark is enough to keep the block good.
    for (u32 p : c.mark_pages)
      all_marked = all_marked && HoldsMark(c, block.data() + p * page_bytes);
    if (all_marked) marked.insert(b);
  }
  for (u32 pin : c.die_ce_pins) dev.set_chip_enable(pin, false);
  dev.set_power(false);
  // The marks are in place already; the device now also treats the blocks as bad.
  for (u32 b : marked) dev.add_factory_bad_block(b);
  // The job counts what the module does, from here on.
  dev.clear_trace();
  return marked;
}

}  // namespace nandprog
