// The host as a scheme built for one region of the device sees it: a composite scheme builds an
// inner scheme for the blocks from `first` on (`blocks` of them) and the inner scheme numbers
// them from 0. Every call goes to the host unchanged, except the two "Required good block area"
// parameters, which are answered in the region's numbering: the part of the host's area that
// lies inside the region, moved down by `first` (start 0 and size 0 when none of it does; a
// parameter the host does not hold stays absent). The inner scheme's framework checks then
// test the blocks the host named, not the ones that many blocks further up, and an area that
// lies in the device but past the region does not make it refuse its smaller device. The
// composite's own framework checks test the whole area in the device's numbering.
//
//   m_fx_host = bbm::kit::RegionHost(m_api_p, m_FXstartBlock, m_dev_blocks - m_FXstartBlock);
//   params.progApi = &m_fx_host;  // the inner scheme's host, for its life
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

class RegionHost final : public FlashProgAPI {
 public:
  RegionHost() = default;
  RegionHost(FlashProgAPI* host, u32 first, u32 blocks)
      : host_(host), first_(first), blocks_(blocks) {}

  bool ParamValueGet(const char* name, u32* value) override {
    const char* start_name = BadBlockMgr::m_spec_func_needed_good_blk_start;
    const char* size_name = BadBlockMgr::m_spec_func_needed_good_blk_size;
    const bool is_start = name && std::strcmp(name, start_name) == 0;
    const bool is_size = name && std::strcmp(name, size_name) == 0;
    if (!is_start && !is_size) return host_->ParamValueGet(name, value);
    u32 start = 0;
    u32 size = 0;
    const bool has_start = host_->ParamValueGet(start_name, &start);
    const bool has_size = host_->ParamValueGet(size_name, &size);
    if (!(is_start ? has_start : has_size)) return false;
    const u64 lo = std::max<u64>(start, first_);
    const u64 hi = std::min<u64>(u64{start} + size, u64{first_} + blocks_);
    *value = lo < hi ? static_cast<u32>(is_start ? lo - first_ : hi - lo) : 0;
    return true;
  }

  void VccSet(u32 level, u32 settle) override { host_->VccSet(level, settle); }
  void VppSet(u32 level, u32 settle) override { host_->VppSet(level, settle); }
  void VihSet(u32 level, u32 settle) override { host_->VihSet(level, settle); }
  void HostPinSet(u32 pin, u32 level, u32 a, u32 b) override {
    host_->HostPinSet(pin, level, a, b);
  }
  u32 AbortCheck() override { return host_->AbortCheck(); }
  void PinModeSet(u32 pin, u32 mode, u32 flag) override { host_->PinModeSet(pin, mode, flag); }
  void OtpControl(u32 value) override { host_->OtpControl(value); }
  void OtpStatusSet(u32 value) override { host_->OtpStatusSet(value); }
  u32 InfoWord1Get() override { return host_->InfoWord1Get(); }
  u32 GangBaseGet() override { return host_->GangBaseGet(); }
  u32 InfoWord3Get() override { return host_->InfoWord3Get(); }
  u32 InfoWord4Get() override { return host_->InfoWord4Get(); }
  const char* EnvStringGet(u32 index) override { return host_->EnvStringGet(index); }
  bool OptionGet(u32 index) override { return host_->OptionGet(index); }
  u32 SingleBaseGet() override { return host_->SingleBaseGet(); }
  void PinGroupSet(u32 group, u32 we, u32 oe, u32 ale, u32 cle) override {
    host_->PinGroupSet(group, we, oe, ale, cle);
  }
  bool SocketFail(AlgorithmTypes::DEV_OP_E op, u32 socket_mask, u32 address, u32 data) override {
    return host_->SocketFail(op, socket_mask, address, data);
  }
  bool BlockSelected(u32 kind, u32 block) override { return host_->BlockSelected(kind, block); }
  void BlockSelect(u32 kind, u32 block, u32 selected) override {
    host_->BlockSelect(kind, block, selected);
  }
  void PinRelease(u32 pin) override { host_->PinRelease(pin); }
  void* MemAlloc(u32 size) override { return host_->MemAlloc(size); }
  void MemFree(void* mem) override { host_->MemFree(mem); }
  bool ParamStringGet(const char* name, char* buffer, u32 size) override {
    return host_->ParamStringGet(name, buffer, size);
  }
  void LogWrite(const char* text) override { host_->LogWrite(text); }
  bool PinUsable(u32 pin) override { return host_->PinUsable(pin); }
  [[noreturn]] void ErrorRaise(u32 error, u32 line, const char* file, const char* text) override {
    host_->ErrorRaise(error, line, file, text);
    std::abort();  // the host's ErrorRaise does not return
  }
  void SocketStateSet(u32 state, u32 socket) override { host_->SocketStateSet(state, socket); }
  u32* JobOpGet() override { return host_->JobOpGet(); }
  u32 SocketStateGet(u32 socket) override { return host_->SocketStateGet(socket); }
  void ImageBaseGet(u8** base) override { host_->ImageBaseGet(base); }
  u32 ImageBufGet(u64 offset, u8** buffer, u32 length) override {
    return host_->ImageBufGet(offset, buffer, length);
  }
  void ReadModeSet(u32 mode) override { host_->ReadModeSet(mode); }
  u32 HwAddressGet(u32 index) override { return host_->HwAddressGet(index); }
  void ScanNotice(u32 state) override { host_->ScanNotice(state); }
  void PowerNotice(u32 state) override { host_->PowerNotice(state); }
  void BlockSelectDone() override { host_->BlockSelectDone(); }
  u32 ProgramJobCheck() override { return host_->ProgramJobCheck(); }
  u32 SpeedUpControl(u32 request, u64* position, u32* state) override {
    return host_->SpeedUpControl(request, position, state);
  }
  u32 WorkSpaceGet(u8** where) override { return host_->WorkSpaceGet(where); }
  u32 SFDataGet(const char* name, u8** data) override { return host_->SFDataGet(name, data); }

 private:
  FlashProgAPI* host_ = nullptr;
  u32 first_ = 0;
  u32 blocks_ = 0;
};

}  // namespace bbm::kit
