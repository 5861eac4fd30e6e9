// The first fields of the fuzz_scheme and fuzz_job inputs, read by the targets and written by
// the seed writer (seed_writer.h) from the same tables, so that a written seed means exactly
// what it was written for.
#pragma once

#include <iterator>

#include "fuzz/byte_reader.h"
#include "hostif/types.h"
#include "support/bbm/scheme_harness.h"
#include "tools/nandprog/geometry.h"

namespace fuzz {

// ---- fuzz_scheme ----------------------------------------------------------------------------

struct PageFormat {
  u32 main;
  u32 spare;
};
// Main and spare bytes of the usual NAND pages; the most common appear more than once so that
// the fuzzer meets them more often.
inline constexpr PageFormat kSchemeFormats[16] = {
    {512, 16},   {512, 16},   {512, 16},   {2048, 64},  {2048, 64},  {2048, 64},
    {256, 8},    {2048, 128}, {4096, 128}, {4096, 218}, {4096, 224}, {4096, 256},
    {8192, 436}, {8192, 448}, {8192, 640}, {8192, 744},
};
inline constexpr u32 kSchemePagesPerBlock[5] = {16, 32, 64, 128, 256};
// The scans read every block's pages word by word, and the program pass copies the whole
// image: the device (in page bytes) and the image area are bounded so that one input runs in
// milliseconds. Larger devices only repeat the same code with larger numbers.
inline constexpr u64 kSchemeDeviceBudget = 8u << 20;
inline constexpr u64 kSchemeImageBudget = 256u << 10;
inline constexpr u64 kSchemeImagePages = 256;
// A mark scan reads every mark page of every block, and one scheme lets a parameter ask for
// every page of the block: an input whose scan would read more page words than this ends after
// Initialize (a scan that large only repeats the same compare).
inline constexpr u64 kSchemeScanBudget = 256u << 20;
// Schemes that keep their tables in the device's top blocks program them only when the image
// area reaches there: an input may ask for an image area as large as a device of at most this
// size (top bit of the image-blocks field).
inline constexpr u64 kSchemeWholeImageBudget = 2u << 20;
inline constexpr u64 kSchemeWholeImagePages = 2048;
inline constexpr u16 kSchemeWholeImage = 0x8000;

// The most device blocks and image blocks an input can give a geometry; `whole`: the image
// area may reach the top of a small device of `dev_blocks` blocks.
u32 SchemeBlocksCap(u32 page_bytes);
u32 SchemeImageBlocksCap(u32 page_bytes, u32 pages_per_block, u32 dev_blocks = 0,
                         bool whole = false);

// The geometry: a format byte, a shape byte (bit 7 x16, the rest the pages per block), the
// device blocks (16 bits: the top two bits choose a range), the image blocks (16 bits: the low
// 15 a count, the top bit kSchemeWholeImage), the allowance
// (16 bits) and, after a flag byte, the five die fields (a code byte and 32 bits each).
bbmtest::Geometry ReadSchemeGeometry(ByteReader& in);
// Per socket: a count byte (modulo 65; 0xFF for sockets 1 to 3 repeats socket 0's blocks), then
// that many 16-bit entries, each a block (low 13 bits, modulo the blocks) and a run of 2^(top
// 3 bits) blocks from it.
bbmtest::SocketLists ReadSchemeBadBlocks(ByteReader& in, const bbmtest::Geometry& g);

// ---- fuzz_job -------------------------------------------------------------------------------

// The devices a job runs on: main and spare bytes, bus width, address style (the row cycles
// must hold every page of the device) and where the factory marks a bad block.
struct DeviceFormat {
  u32 main_bytes;
  u32 spare_bytes;
  u32 bus_width;
  u32 address_style;
  u32 mark_offset;
};
inline constexpr DeviceFormat kJobDevices[] = {
    {512, 16, 8, 1, 5},   {2048, 64, 8, 3, 0},  {2048, 64, 16, 3, 0},
    {4096, 224, 8, 3, 0}, {8192, 448, 8, 3, 0},
};
inline constexpr u32 kJobPagesPerBlock[4] = {8, 16, 32, 64};
inline constexpr u32 kJobMinBlocks = 16;
inline constexpr u32 kJobBlockChoices = 113;  // 16 to 128 blocks
// The image stays small so that one job runs in milliseconds.
inline constexpr u64 kJobImageBudget = 64u << 10;
// The power-up's mark scan reads every word of a block's mark pages through the simulated
// registers (about a microsecond a word under the sanitizers): a setting that asks for more mark
// pages a block is answered with at most what keeps the scan within this many page words (and
// at least the two pages that schemes check by default).
inline constexpr u64 kJobScanBudget = 4u << 20;
inline constexpr u32 kJobMarkPagesLeast = 2;
inline constexpr const char* kJobMarkPagesParam = "BBM location Pages";
// The programmer's FPGA: with the speed-up engine and bit-error counting (the default), the
// plain x16 TSOP one (the standard path), or one with the mass-storage unit (streaming).
inline constexpr u16 kJobFpgas[4] = {0xF116, 0xF019, 0xF112, 0xF117};

// The device: a format byte, a pages-per-block byte, a blocks byte, an image-blocks byte and an
// allowance byte.
nandprog::Geometry ReadJobDevice(ByteReader& in);
u32 JobImageBlocksCap(const nandprog::Geometry& g);

}  // namespace fuzz
