// BBMgr_Skip_SNS ("Skip SNS"): the skip layout, with up to eight SN areas ("SNS Partition %d
// Start" / "Size", in main-area words counted from block 0, page 0) whose data differs from
// device to device. Every page an SN area touches that is not blank gets fresh spare bytes: per
// 1056-byte chunk of the page (1024 data bytes, then 32 spare bytes) spare bytes 0-8 0xFF, 9-29
// the BCH parity (GF(2^14), x^14 + x^10 + x^6 + x + 1, t = 12, i.MX bit order) of the 1024 data
// bytes and those nine bytes, 30-31 0xFF. Every other page is the image's.
#pragma once

#include "bbm/ecc/bch_parity.h"
#include "bbm/kit/host_mem.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_SNS : public BBMgr_Skip {
 public:
  BBMgr_Skip_SNS(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_code(progApi) {}
  BBM_SCHEME_MEMBERS;

  static constexpr u32 kAreas = 8;
  static constexpr u32 kChunk = 1056;
  static constexpr u32 kSector = 1024;
  // The logical blocks and pages an SN area covers; all 0xFFFFFFFF when the area is off.
  struct SnUpdate {
    u32 StartBlock = 0xFFFFFFFFu;
    u32 EndBlock = 0xFFFFFFFFu;
    u32 StartPage = 0xFFFFFFFFu;
    u32 EndPage = 0xFFFFFFFFu;
    bool Contains(u32 block, u32 page) const;
  };

  // The base's Initialize, the eight areas, the page buffers and the code.
  u32 Initialize() override;
  // The image page; an SN page that is not blank as a copy with its spare bytes rebuilt.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_SNS() override;

  u32 m_sn_start[kAreas] = {};
  u32 m_sn_size[kAreas] = {};
  SnUpdate SnUpdateinfo[kAreas];

 private:
  // Rebuilds the spare bytes of every chunk of `page` in place.
  void SetSpareAreaValues(u8* page) const;

  hostif::HostArray<u8> m_work_page;   // the page handed out in place of an SN page
  hostif::HostArray<u8> m_blank_page;  // one page of 0xFF
  BchParityLsb m_code;                 // the t = 12 code of a chunk
};
