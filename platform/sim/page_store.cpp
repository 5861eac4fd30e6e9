#include "platform/sim/page_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace sim {

namespace {

// The bookkeeping sits in front of each page's bytes, which start 64-byte aligned.
constexpr std::size_t kHeader = 64;
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLastChunk = std::size_t{2} << 20;
// Words the lookup key samples, and the pages of one key that lookups can find.
constexpr u32 kSamples = 32;
constexpr int kCandidates = 4;
constexpr std::size_t kFirstEntries = 2048;

u64 load64(const u8* p) {
  u64 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

u64 mix(u64 h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

struct PageStore::Page {
  Page* next;  // on the free list
  u64 key;
  u32 refs;
  bool published;
  bool indexed;
};
static_assert(sizeof(PageStore::Page) <= kHeader);

class PageStore::Chunk {
 public:
  explicit Chunk(std::size_t size) : n_(size) {
    p_ = mmap(nullptr, n_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1,
              0);
    if (p_ == MAP_FAILED) throw std::bad_alloc();
  }
  ~Chunk() { munmap(p_, n_); }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  u8* bytes() const { return static_cast<u8*>(p_); }

 private:
  void* p_;
  std::size_t n_;
};

PageStore::PageStore(std::size_t page_bytes)
    : bytes_(page_bytes),
      slot_(kHeader + (page_bytes + kHeader - 1) / kHeader * kHeader),
      index_(kFirstEntries, Entry{0, nullptr}),
      chunk_bytes_(kFirstChunk) {
  // Evenly spread words from the first to the last; a page shorter than a word is keyed by its
  // bytes.
  if (bytes_ >= 8) {
    const u32 n = static_cast<u32>(std::min<std::size_t>(kSamples, bytes_ / 8));
    for (u32 i = 0; i < n; ++i)
      samples_.push_back(n == 1 ? 0 : static_cast<u32>(u64{i} * (bytes_ - 8) / (n - 1)));
  }
}

PageStore::~PageStore() = default;

u8* PageStore::bytes(Page* p) { return reinterpret_cast<u8*>(p) + kHeader; }
const u8* PageStore::bytes(const Page* p) { return reinterpret_cast<const u8*>(p) + kHeader; }
u32 PageStore::holders(const Page* p) { return p->refs; }

// Four lanes, so that the multiplies of one lane wait for each other but not for the others.
u64 PageStore::key_of(const u8* data) const {
  if (samples_.empty()) {
    u64 h = bytes_;
    for (std::size_t i = 0; i < bytes_; ++i) h = (h << 8) | data[i];
    return mix(h);
  }
  u64 h[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
              0x082EFA98EC4E6C89ull};
  const std::size_t n = samples_.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < 4; ++l) {
      h[l] = (h[l] ^ load64(data + samples_[i + l])) * 0x9E3779B97F4A7C15ull;
      h[l] ^= h[l] >> 29;
    }
  }
  for (; i < n; ++i) h[0] = (h[0] ^ load64(data + samples_[i])) * 0x9E3779B97F4A7C15ull;
  return mix(h[0] ^ (h[1] << 1) ^ (h[2] << 2) ^ (h[3] << 3) ^ mix(h[1] + h[3]));
}

void PageStore::grow_memory() {
  const std::size_t size = std::max(chunk_bytes_, slot_);
  chunks_.push_back(std::make_unique<Chunk>(size));
  mapped_ += size;
  next_ = chunks_.back()->bytes();
  left_ = size / slot_;
  chunk_bytes_ = std::min(2 * chunk_bytes_, kLastChunk);
}

PageStore::Page* PageStore::take() {
  Page* p = free_;
  if (p) {
    free_ = p->next;
  } else {
    if (left_ == 0) grow_memory();
    p = new (next_) Page{};
    next_ += slot_;
    --left_;
  }
  p->next = nullptr;
  p->refs = 1;
  p->published = false;
  p->indexed = false;
  ++in_use_;
  return p;
}

void PageStore::hold(Page* p) { ++p->refs; }

void PageStore::drop(Page* p) {
  if (--p->refs) return;
  if (p->published) unpublish(p);
  --in_use_;
  p->next = free_;
  free_ = p;
}

PageStore::Page* PageStore::find_recent(const u8* data) {
  if (!recent_ || std::memcmp(bytes(recent_), data, bytes_) != 0) return nullptr;
  ++recent_->refs;
  return recent_;
}

void PageStore::prefetch(u64 key) const { __builtin_prefetch(&index_[home(key)]); }

PageStore::Page* PageStore::find(const u8* data, u64 key) {
  if (Page* p = find_recent(data)) return p;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = home(key); index_[i].page; i = (i + 1) & mask) {
    Page* p = index_[i].page;
    if (index_[i].key == key && std::memcmp(bytes(p), data, bytes_) == 0) {
      ++p->refs;
      recent_ = p;
      return p;
    }
  }
  return nullptr;
}

// (A key that is not that of the bytes only hides the page from lookups: a missed saving, never a
// wrong share, as every candidate is compared in full.)
void PageStore::publish(Page* p, u64 key) {
  if (p->published) return;
  p->key = key;
  p->published = true;
  ++published_;
  recent_ = p;
  insert(key, p);
}

// A key already held by kCandidates pages is not indexed once more: the probe sequences stay
// short whatever the contents (the page is still found as the recent one).
void PageStore::insert(u64 key, Page* p) {
  if (2 * (indexed_ + 1) > index_.size()) grow_index();
  const std::size_t mask = index_.size() - 1;
  int same = 0;
  std::size_t i = home(key);
  for (; index_[i].page; i = (i + 1) & mask)
    if (index_[i].key == key && ++same == kCandidates) return;
  index_[i] = Entry{key, p};
  p->indexed = true;
  ++indexed_;
}

PageStore::Page* PageStore::own(Page* p) {
  if (p->refs == 1) {
    if (p->published) unpublish(p);
    return p;
  }
  Page* copy = take();
  std::memcpy(bytes(copy), bytes(p), bytes_);
  --p->refs;
  return copy;
}

PageStore::Page* PageStore::settle(Page* p) {
  const u64 k = key_of(bytes(p));
  if (Page* same = find(bytes(p), k)) {
    drop(p);
    return same;
  }
  publish(p, k);
  return p;
}

// Linear probing's deletion: the entries after the freed one that could sit there move back.
void PageStore::unpublish(Page* p) {
  p->published = false;
  --published_;
  if (recent_ == p) recent_ = nullptr;
  if (!p->indexed) return;
  p->indexed = false;
  --indexed_;
  const std::size_t mask = index_.size() - 1;
  std::size_t hole = home(p->key);
  while (index_[hole].page != p) hole = (hole + 1) & mask;
  for (std::size_t j = (hole + 1) & mask; index_[j].page; j = (j + 1) & mask) {
    const std::size_t h = home(index_[j].key);
    // Entry j may move to the hole unless its home lies cyclically in (hole, j].
    const bool stays = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
    if (stays) continue;
    index_[hole] = index_[j];
    hole = j;
  }
  index_[hole] = Entry{0, nullptr};
}

void PageStore::grow_index() {
  std::vector<Entry> old(2 * index_.size(), Entry{0, nullptr});
  old.swap(index_);
  const std::size_t mask = index_.size() - 1;
  for (const Entry& e : old) {
    if (!e.page) continue;
    std::size_t i = home(e.key);
    while (index_[i].page) i = (i + 1) & mask;
    index_[i] = e;
  }
}

}  // namespace sim
