// The memory of simulated NAND pages, shared between pages of equal contents.
//
// A gang program writes the same data into every socket, and a device programmed with an image
// holds nothing but the image's pages: each distinct page content is held once. A device page
// refers to a stored page and the store counts the holders of each; a page that is about to
// change (a second program ANDs into it, a word is poked) gets a private copy first unless it
// has no other holder. Registers of the devices take their buffers here too, so a register whose
// contents are programmed into an erased page becomes that page without a copy.
//
// Stored pages are found by content: `find` looks up a page that holds given bytes. The page last
// published or found is compared first (a gang program's next socket brings the same bytes);
// else the lookup key samples a fixed set of words of the page. Every candidate is compared in
// full, so a page is only ever shared with one of the very same bytes. Only a few pages of one key
// are kept for lookups, so pages that differ only where no sample looks may each be held on their
// own (sharing is a saving, never a change of contents).
//
// Memory comes in chunks that grow to 2 MiB, each mapped with its memory in place at once (much
// cheaper than a page fault for every 4 KiB of a device filled with an image); a page whose last
// holder goes serves the next one. One store serves the devices of one board, one bus at a time:
// it is not for use from several threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "hostif/types.h"

namespace sim {

class PageStore {
 public:
  // A page of memory: its bytes and the store's bookkeeping.
  struct Page;

  explicit PageStore(std::size_t page_bytes);
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  std::size_t page_bytes() const { return bytes_; }
  static u8* bytes(Page* p);
  static const u8* bytes(const Page* p);
  static u32 holders(const Page* p);

  // A page of undefined contents with one holder, found by no lookup until it is published.
  Page* take();
  // One holder more.
  static void hold(Page* p);
  // One holder less: the last one gives the memory back.
  void drop(Page* p);

  // The lookup key of a page's bytes, and a hint that a lookup of that key comes soon (so that
  // the index is in the cache when it does).
  u64 key(const u8* data) const { return key_of(data); }
  void prefetch(u64 key) const;
  // A published page whose bytes equal `data`, with one holder more; null when none is found.
  // `key` is key(data) when the caller has it.
  Page* find(const u8* data) { return find(data, key_of(data)); }
  Page* find(const u8* data, u64 key);
  // The same, looking only at the page last published or found.
  Page* find_recent(const u8* data);
  // The page's contents are settled until it is owned again: lookups may find it from now on.
  // `key` is key(bytes(p)) when the caller has it.
  void publish(Page* p) { publish(p, key_of(bytes(p))); }
  void publish(Page* p, u64 key);
  // The page `p` (held by the caller) is about to change: `p` itself when the caller is its only
  // holder, found by no lookup until it is published again; else a private copy with one holder,
  // and `p` is dropped once.
  Page* own(Page* p);
  // After a change: a published page with the same bytes takes the place of `p` (dropped once),
  // else `p` is published. Returns the page the caller now holds.
  Page* settle(Page* p);

  // Published pages, the settled contents the devices hold (distinct but for pages that a lookup
  // could not find), and the memory they take.
  std::size_t published_pages() const { return published_; }
  u64 published_bytes() const { return u64{published_} * bytes_; }
  // Pages in use (published or not) and the memory mapped for pages.
  std::size_t pages_in_use() const { return in_use_; }
  u64 mapped_bytes() const { return mapped_; }

 private:
  class Chunk;
  u64 key_of(const u8* data) const;
  struct Entry {
    u64 key;
    Page* page;  // null: a free entry
  };
  std::size_t home(u64 key) const { return static_cast<std::size_t>(key) & (index_.size() - 1); }
  void unpublish(Page* p);
  void insert(u64 key, Page* p);
  void grow_index();
  void grow_memory();

  std::size_t bytes_;
  std::size_t slot_;          // bytes of a page with its bookkeeping
  std::vector<u32> samples_;  // byte offsets of the words the key samples
  // Published pages by key: open addressing with linear probing, at most half full.
  std::vector<Entry> index_;
  std::size_t indexed_ = 0;
  Page* recent_ = nullptr;  // published
  std::size_t published_ = 0;
  std::size_t in_use_ = 0;
  u64 mapped_ = 0;
  std::size_t chunk_bytes_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  u8* next_ = nullptr;
  std::size_t left_ = 0;
  Page* free_ = nullptr;
};

}  // namespace sim
