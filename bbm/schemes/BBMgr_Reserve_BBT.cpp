#include "bbm/schemes/BBMgr_Reserve_BBT.h"

BBMgr_Reserve_BBT::~BBMgr_Reserve_BBT() { ReleaseTables(); }

u32 BBMgr_Reserve_BBT::Initialize() {
  BeginInitialize("BBMgr_Reserve_BBT");
  // Block numbers are stored in 16 bits: a larger device would list wrapped numbers.
  if (m_dev_blocks > 65536)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Device of %u blocks: the relocation table holds block numbers up to "
                         "65535",
                         m_dev_blocks)
              .c_str());
  ReadReserveCount("MON: Number of Reserved blocks");
  if (ReadSpareAreaOption()) bbm::kit::kMonahansTableEcc.Check(*this, kSchemeFile);
  ReadReserveOptions();
  ReserveAndAllocate();
  return 0;
}

bool BBMgr_Reserve_BBT::AfterFrameworkCheck() {
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!bbm::kit::BadList::Of(*this, s).Contains(4015)) continue;
    m_api_p->LogWrite(
        hostif::Format("Block 4015 is bad on Skt%d \n", static_cast<int>(SocketNumChange(s + 1)))
            .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

void BBMgr_Reserve_BBT::TableEcc(u8* page) {
  if (m_update_ecc) bbm::kit::kMonahansTableEcc.Apply(page, bbm::kit::PageGeometryOf(*this));
}

BBM_SCHEME(BBMgr_Reserve_BBT, "BBM_Reserve_BBT", 286, "BBMgr_Reserve_BBT");
