// The scheme registry: a fixed table of the registered schemes' query functions.
//
// BadBlockMgr's registry statics (AddBBScheme, GetAllBBSchemes, Construct, GetBBSchemeCallBack)
// work on the module's one registry, which is constant-initialised and so ready before any unit
// registers. A test can build a registry of its own to exercise the limits without touching the
// module's.
#pragma once

#include <functional>
#include <string>

#include "bbm/BadBlockMgr.h"

namespace bbm {

class SchemeRegistry {
 public:
  using QueryFn = BadBlockMgr::QueryFn;
  static constexpr int kCapacity = BadBlockMgr::kMaxSchemes;
  // The listing is handed out whenever it holds this many characters or more.
  static constexpr std::size_t kListingFlush = 1024;

  constexpr SchemeRegistry() = default;

  // Appends `fn`; the new count, or -1 (with a debug line) when the table is full.
  int Add(QueryFn fn);
  int Count() const { return m_count; }
  QueryFn Entry(int i) const { return (i >= 0 && i < m_count) ? m_entries[i] : nullptr; }

  // Lists the schemes in registration order, giving the text to `sink` in pieces that each end
  // on a whole line (one piece whenever 1024 characters or more have gathered, and the rest at
  // the end). `api` raises the error for a null entry. Returns the count.
  int List(FlashProgAPI* api, const std::function<void(const std::string&)>& sink) const;
  // The first query function whose unique ID is `id`, or null.
  QueryFn Find(int id) const;
  // Selects the scheme by the unique ID in the parameter `paramName` (default "Bad block
  // handling type") and builds it from `params`.
  BadBlockMgr* Construct(BadBlockMgr::BB_SCHEME_PARAMS* params, const char* paramName) const;

 private:
  QueryFn m_entries[kCapacity]{};
  int m_count = 0;
};

// The module's registry.
extern constinit SchemeRegistry g_scheme_registry;

// Prints a listing piece on the debug console.
void PrintListingPiece(const std::string& piece);

}  // namespace bbm
