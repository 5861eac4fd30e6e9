// Host memory (FlashProgAPI::MemAlloc / MemFree) owned by RAII, so a raised error leaks nothing.
// The algorithm, the schemes and the codecs all hold host memory through HostArray.
#pragma once

#include <cstring>
#include <utility>

#include "hostif/prog_api.h"

namespace hostif {

// An array of `count` T in host memory; empty until Alloc succeeds.
template <class T>
class HostArray {
 public:
  HostArray() = default;
  HostArray(const HostArray&) = delete;
  HostArray& operator=(const HostArray&) = delete;
  HostArray(HostArray&& o) noexcept { swap(o); }
  HostArray& operator=(HostArray&& o) noexcept {
    if (this != &o) {
      reset();
      swap(o);
    }
    return *this;
  }
  ~HostArray() { reset(); }

  // Obtains `count` elements (uninitialised); false when the host gives nothing or the size
  // does not fit in 32 bits. A previous array is released first.
  bool Alloc(FlashProgAPI* api, u32 count) {
    reset();
    const u64 bytes = u64{count} * sizeof(T);
    if (!api || bytes > 0xFFFFFFFFu) return false;
    p_ = static_cast<T*>(api->MemAlloc(static_cast<u32>(bytes)));
    if (!p_) return false;
    api_ = api;
    n_ = count;
    return true;
  }
  // Sets every byte of the array to `byte`.
  void FillBytes(u8 byte) {
    if (p_) std::memset(static_cast<void*>(p_), byte, sizeof(T) * n_);
  }
  void reset() {
    if (p_ && api_) api_->MemFree(p_);
    p_ = nullptr;
    api_ = nullptr;
    n_ = 0;
  }

  T* get() const { return p_; }
  u32 size() const { return n_; }
  u32 bytes() const { return static_cast<u32>(sizeof(T) * n_); }
  bool empty() const { return p_ == nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T& operator[](u32 i) const { return p_[i]; }

 private:
  void swap(HostArray& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(api_, o.api_);
    std::swap(n_, o.n_);
  }
  T* p_ = nullptr;
  FlashProgAPI* api_ = nullptr;
  u32 n_ = 0;
};

}  // namespace hostif
