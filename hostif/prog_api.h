// The host's programming interface, as the algorithm sees it.
//
// The host hands the module a ProgAPI object at start-up; when it is a FlashProgAPI the
// algorithm calls it only through the virtual operations below, in this table order.
#pragma once

#include "hostif/algorithm_types.h"
#include "hostif/types.h"

// Sockets of the programmer; bit s of a socket mask is socket s.
inline constexpr int kMaxSockets = 4;

class ProgAPI {
 public:
  virtual ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
 public:
  // 1-3: supply levels (level 0 switches the supply off).
  virtual void VccSet(u32 level, u32 settle) = 0;
  virtual void VppSet(u32 level, u32 settle) = 0;
  virtual void VihSet(u32 level, u32 settle) = 0;
  // 4
  virtual void HostPinSet(u32 pin, u32 level, u32 a, u32 b) = 0;
  // 5: nonzero asks the running operation to stop.
  virtual u32 AbortCheck() = 0;
  // 6
  virtual void PinModeSet(u32 pin, u32 mode, u32 flag) = 0;
  // 7, 8
  virtual void OtpControl(u32 value) = 0;
  virtual void OtpStatusSet(u32 value) = 0;
  // 9-12: host information words and port addresses.
  virtual u32 InfoWord1Get() = 0;
  virtual u32 GangBaseGet() = 0;
  virtual u32 InfoWord3Get() = 0;
  virtual u32 InfoWord4Get() = 0;
  // 13: information text by number (18: image size in decimal); never null.
  virtual const char* EnvStringGet(u32 index) = 0;
  // 14: option by number (8: byte-lane order of 16-bit data).
  virtual bool OptionGet(u32 index) = 0;
  // 15
  virtual u32 SingleBaseGet() = 0;
  // 16: pin group (group, WE, OE, ALE, CLE).
  virtual void PinGroupSet(u32 group, u32 we, u32 oe, u32 ale, u32 cle) = 0;
  // 17: socket failure report; false means the operation must stop.
  virtual bool SocketFail(AlgorithmTypes::DEV_OP_E op, u32 socket_mask, u32 address, u32 data) = 0;
  // 18, 19: host block selection; kind 0 erase, kind 1 program, verify, read, blank check.
  virtual bool BlockSelected(u32 kind, u32 block) = 0;
  virtual void BlockSelect(u32 kind, u32 block, u32 selected) = 0;
  // 20
  virtual void PinRelease(u32 pin) = 0;
  // 21, 22: host memory.
  virtual void* MemAlloc(u32 size) = 0;
  virtual void MemFree(void* mem) = 0;
  // 23, 24: named parameters; true (and the value) when the parameter exists. The text is
  // written NUL-terminated into at most `size` bytes of `buffer`.
  virtual bool ParamValueGet(const char* name, u32* value) = 0;
  virtual bool ParamStringGet(const char* name, char* buffer, u32 size) = 0;
  // 25: one event-log line.
  virtual void LogWrite(const char* text) = 0;
  // 26
  virtual bool PinUsable(u32 pin) = 0;
  // 27: raises an error toward the host; does not return.
  [[noreturn]] virtual void ErrorRaise(u32 error, u32 line, const char* file, const char* text) = 0;
  // 28: state 4 off, 1 on; host socket number 1-4.
  virtual void SocketStateSet(u32 state, u32 socket) = 0;
  // 29: the operation code of the running job.
  virtual u32* JobOpGet() = 0;
  // 30: 1 when the host socket (1-4) is in use.
  virtual u32 SocketStateGet(u32 socket) = 0;
  // 31: base of the host's image memory.
  virtual void ImageBaseGet(u8** base) = 0;
  // 32: copies `length` image bytes from `offset` into the buffer that *buffer names (when
  // *buffer is null the host supplies a buffer from MemAlloc and stores it there); returns the
  // number of bytes delivered, fewer than asked being a failure.
  virtual u32 ImageBufGet(u64 offset, u8** buffer, u32 length) = 0;
  // 33: 1 before and 2 after the command phase of a read.
  virtual void ReadModeSet(u32 mode) = 0;
  // 34: address of a hardware register by number.
  virtual u32 HwAddressGet(u32 index) = 0;
  // 35: 0 when a bad-block scan starts, 1 when it ends.
  virtual void ScanNotice(u32 state) = 0;
  // 36: 1 after power-up, 0 at power-down.
  virtual void PowerNotice(u32 state) = 0;
  // 37: ends a series of BlockSelect.
  virtual void BlockSelectDone() = 0;
  // 38: 1 when the running job is the program job.
  virtual u32 ProgramJobCheck() = 0;
  // 39: image stream control of the mass-storage path. Request 1: stream state into *state
  // (and the position into *position); 2: the new stream position is *position; 3: seek to
  // *position. Returns 0 on success.
  virtual u32 SpeedUpControl(u32 request, u64* position, u32* state) = 0;
  // 40: the host's work space, scratch memory for the module that stays valid for the job:
  // stores its address in *where and returns its size in bytes (0 and null when there is none).
  virtual u32 WorkSpaceGet(u8** where) = 0;
  // 41: a named parameter that carries a block of data (not a number or a text): stores in
  // *data a copy of the block in memory from MemAlloc, which the caller gives back with MemFree,
  // and returns its size in bytes. 0, with *data left as it was, when the host holds no data
  // under the name (or cannot make the copy).
  virtual u32 SFDataGet(const char* name, u8** data) = 0;
};
