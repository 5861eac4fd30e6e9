// Device definition of the XT61M4G8D2TA (BGA162): 2048 blocks of 64 pages of 4096 + 256 bytes
// on an 8-bit bus.
#include "entry/device_definition.h"

namespace device {
namespace {

constexpr u32 kBlocks = 2048;
constexpr u32 kPagesPerBlock = 64;
constexpr u32 kMainWords = 4096;
constexpr u32 kSpareWords = 256;

constexpr DEVPARMS make_parms() {
  DEVPARMS p{};
  p.manufacturer_id = 0x98;
  p.device_id = 0xAC;
  p.data_width = 8;
  p.num_sectors = kBlocks;
  p.voltage_vcc = 180;
  p.voltage_vpp = 0;
  p.voltage_vih = 180;
  // Status polls allowed for one block erase and one page program.
  p.erase_timeout = 100000;
  p.program_timeout = 100000;
  return p;
}

constexpr DEVSECTORS make_sectors() {
  DEVSECTORS s{};
  constexpr u32 words = kPagesPerBlock * (kMainWords + kSpareWords);
  for (u32 i = 0; i < kBlocks; ++i) {
    s.sector[i].start = i * words;
    s.sector[i].end = i * words + words - 1;
  }
  return s;
}

}  // namespace

DEVPARMS _parms = make_parms();
DEVPINS _pins = {};
DEVSECTORS _sects = make_sectors();
RirEdurParamsPins alg_params = {
    kBlocks,         // blocks
    kBlocks,         // image blocks
    kPagesPerBlock,  // pages per block
    40,              // bad blocks allowed
    kMainWords,      // main bus words per page
    kSpareWords,     // spare bus words per page
    6,               // address style
    10000,           // read timeout
    10000,           // reset timeout
    10,              // pinCtl1 (WE)
    0xBB,            // pinCtl2 (OE)
    0xBC,            // pinCtl3 (ALE)
    0xBD,            // pinCtl4 (CLE)
    8,               // pinCE
    0,               // pinSE
    nullptr,         // scheme name
    0,               // sector offset
    0,               // API option
};

}  // namespace device
