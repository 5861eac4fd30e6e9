#include "platform/sim/nand_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/sim/page_store.h"

namespace sim {

std::vector<u32> nand_mark_pages(u32 option_word4, u32 pages_per_block) {
  std::vector<u32> pages;
  if (option_word4 & 0x40) pages.push_back(0);
  if (option_word4 & 0x2000) pages.push_back(1);
  if (option_word4 & 0x20) pages.push_back(pages_per_block - 2);
  if (option_word4 & 0x10) pages.push_back(pages_per_block - 1);
  if (pages.empty()) pages = {0, 1};
  return pages;
}

u8 nand_ready_mask(u32 option_word2) {
  if (!(option_word2 & 0x800000)) return 0x40;
  return static_cast<u8>(1u << ((option_word2 >> 20) & 7));
}

namespace {

// Which command owns the address cycles that follow it.
enum class Phase { None, Read, Program, Erase, Id };
// What a data read outputs.
enum class Output { Nothing, Status, Id, Data };

// A decoded row: the global block and page, or the die-relative row for the OTP area.
struct Loc {
  bool valid = false;
  u32 block = 0;
  u32 page = 0;
  u32 local_row = 0;
};

struct Flip {
  std::vector<u32> bits;  // bit positions in the page bytes
  bool persistent = false;
};

// dst &= src, 16 bytes at a time: a byte loop does not vectorise at -O2 (the two may overlap).
using Chunk = u64 __attribute__((vector_size(16)));
void and_bytes(u8* dst, const u8* src, std::size_t n) {
  std::size_t i = 0;
  for (; i + sizeof(Chunk) <= n; i += sizeof(Chunk)) {
    Chunk a, b;
    std::memcpy(&a, dst + i, sizeof a);
    std::memcpy(&b, src + i, sizeof b);
    a &= b;
    std::memcpy(dst + i, &a, sizeof a);
  }
  for (; i < n; ++i) dst[i] &= src[i];
}

}  // namespace

struct NandDevice::Impl {
  // A programmed page: a page of the store, shared with every page of the same contents on the
  // store's devices; null while erased.
  using Page = PageStore::Page;
  using PagePtr = Page*;
  struct Block {
    std::vector<PagePtr> pages;
  };

  struct Die {
    u32 index = 0;
    u32 ce_pin = 0;
    bool ce_low = false;
    std::vector<std::unique_ptr<Block>> blocks;
    std::map<u32, PagePtr> otp;  // by OTP page number

    // Bus state; everything below is reset at power-off.
    u32 busy = 0;
    bool fail = false;
    bool otp_mode = false;
    std::size_t otp_match = 0;  // entry command bytes matched so far
    Phase phase = Phase::None;
    std::array<u8, 8> addr{};
    u32 naddr = 0;
    bool addr_applied = false;
    Output out = Output::Nothing;
    u32 id_ptr = 0;
    u32 area = 0;  // small-page pointer area (0x00, 0x01, 0x50), in words
    // The page register, in page() byte order: a page of the store that only this die holds,
    // taken when first needed. A program into an erased page may keep it as the array page; the
    // die then shows that page and takes a new register at its next use.
    Page* reg = nullptr;
    // A page read without bit errors is output straight from the array (or the blank page)
    // instead of a copy in the register: `view` points to its bytes, and the die holds the
    // stored page (`view_page`; null for the blank page), so what it loaded stays as it was
    // whatever later happens to the array page.
    const u8* view = nullptr;
    Page* view_page = nullptr;
    u32 ptr = 0;  // data pointer, in words
    // Read context: the page last addressed, its start column and whether the register holds it.
    Loc read_loc;
    u32 read_col = 0;
    bool read_addressed = false;  // a read address came since the last read command
    bool reg_holds_read = false;
    bool load_unread = false;  // a page loaded for reading whose data is not out yet
    // The register holds a whole page that the store had not taken last, and the key of its
    // lookup at the program (fetched when the page came in).
    bool reg_keyed = false;
    u64 reg_key = 0;
    // The register is all 0xFF but not yet filled: it is preset before its next use (0x80
    // defers the fill, so that a whole page written from column 0 costs one copy, or none when
    // all 0xFF, and a program of a register still at its preset leaves the array as it is).
    bool reg_preset = false;
    bool read_otp = false;
    // A once-only bit error loaded into the register, used up when its words are output.
    bool once_armed = false;
    u32 once_key = 0;
    u32 once_first = 0;
    u32 once_last = 0;
    // Program and erase context.
    Loc prog_loc;
    bool prog_otp = false;
    bool input = false;  // data cycles go into the register
    Loc erase_loc;
    bool erase_addressed = false;
  };

  NandDevice& dev;
  const NandConfig& cfg;
  u32 ws;      // bytes per bus word
  u32 words;   // main + spare words
  u32 pbytes;  // page bytes
  // Column and row cycles of an address.
  u32 cycles_per_address;
  bool large;
  // Before the dies, whose pages it holds.
  std::shared_ptr<PageStore> store_owner;
  PageStore& store;
  std::vector<Die> dies;
  std::vector<u8> blank;     // an erased page
  std::vector<Die*> active;  // selected dies, refreshed on every pin or power change
  u64 stored = 0;
  std::array<u64, 256> cmd_counts{};
  u64 page_reads = 0;
  std::size_t dropped = 0;

  // Faults.
  std::set<u32> bad;
  std::map<u32, bool> prog_fail;   // key block * ppb + page -> grow bad
  std::map<u32, bool> erase_fail;  // block -> grow bad
  std::map<u32, Flip> flips;       // key block * ppb + page
  bool stuck = false;
  bool wp = false;
  std::vector<u16> id;

  Impl(NandDevice& d, const NandConfig& c, std::shared_ptr<PageStore> s)
      : dev(d),
        cfg(c),
        ws(c.bus_width / 8),
        words(c.main_words + c.spare_words),
        pbytes(words * ws),
        cycles_per_address(c.column_cycles + c.row_cycles),
        large(c.large_page.value_or(c.column_cycles >= 2)),
        store_owner(s ? std::move(s) : std::make_shared<PageStore>(pbytes)),
        store(*store_owner),
        blank(pbytes, 0xFF),
        id(c.id) {
    dies.resize(c.dies);
    for (u32 i = 0; i < c.dies; ++i) {
      dies[i].index = i;
      dies[i].ce_pin = c.die_ce_pins[i];
      dies[i].blocks.resize(c.blocks_per_die);
      reset_bus_state(dies[i]);
    }
    if (store.page_bytes() != pbytes)
      throw std::invalid_argument("NandDevice: a page store of another page size");
  }
  // The store may serve other devices still: every page this device holds is given back.
  ~Impl() {
    for (auto& d : dies) {
      for (auto& b : d.blocks)
        if (b)
          for (Page* p : b->pages)
            if (p) store.drop(p);
      for (auto& [row, p] : d.otp) store.drop(p);
      if (d.reg) store.drop(d.reg);
      if (d.view_page) store.drop(d.view_page);
    }
  }

  u32 key(u32 block, u32 page) const { return block * cfg.pages_per_block + page; }

  // ---- trace ----
  // Every bus cycle records, so the common case inlines into the cycle: the trace grows in steps
  // out of line and its capacity never exceeds its limit.
  [[gnu::always_inline]] void record(NandTraceEvent::Kind k, u32 v) {
    auto& t = dev.trace_;
    if (t.size() == t.capacity()) [[unlikely]] {
      if (t.size() >= cfg.trace_limit) {
        ++dropped;
        return;
      }
      make_room();
    }
    t.push_back({k, v});
  }
  // n address events, as n record() calls.
  void record_addresses(const u8* cycles, std::size_t n) {
    auto& t = dev.trace_;
    if (t.size() >= cfg.trace_limit) {
      dropped += n;
      return;
    }
    for (std::size_t i = 0; i < n; ++i) record(NandTraceEvent::Address, cycles[i]);
  }
  [[gnu::noinline]] void make_room() {
    auto& t = dev.trace_;
    t.reserve(std::min(cfg.trace_limit, std::max<std::size_t>(2 * t.capacity(), 256)));
  }
  void record_data(NandTraceEvent::Kind k, std::size_t n) {
    auto& t = dev.trace_;
    if (!dropped && !t.empty() && t.back().kind == k)
      t.back().value += static_cast<u32>(n);
    else
      record(k, static_cast<u32>(n));
  }

  // ---- array storage ----
  Block* block_of(u32 gblock, bool create) {
    Die& d = dies[gblock / cfg.blocks_per_die];
    auto& b = d.blocks[gblock % cfg.blocks_per_die];
    if (!b && create) {
      b = std::make_unique<Block>();
      b->pages.resize(cfg.pages_per_block);
    }
    return b.get();
  }
  Page* stored_page(u32 gblock, u32 page) const {
    const auto& b = dies[gblock / cfg.blocks_per_die].blocks[gblock % cfg.blocks_per_die];
    return b ? b->pages[page] : nullptr;
  }
  const u8* find_page(u32 gblock, u32 page) const {
    const Page* p = stored_page(gblock, page);
    return p ? PageStore::bytes(p) : nullptr;
  }
  PagePtr& page_slot(u32 gblock, u32 page) { return block_of(gblock, true)->pages[page]; }

  // ---- page register and views ----
  u8* reg_bytes(Die& d) {
    if (!d.reg) d.reg = store.take();
    return PageStore::bytes(d.reg);
  }
  // The die outputs stored page `p` (null: the blank page) in place of its register.
  void show(Die& d, Page* p) {
    if (p) PageStore::hold(p);
    clear_view(d);
    d.view_page = p;
    d.view = p ? PageStore::bytes(p) : blank.data();
  }
  void clear_view(Die& d) {
    if (d.view_page) store.drop(d.view_page);
    d.view_page = nullptr;
    d.view = nullptr;
  }
  // What a data read outputs: the page in view, else the register, filled now when its preset
  // was deferred.
  const u8* out_buf(Die& d) {
    if (d.view) return d.view;
    if (d.reg_preset) preset(d);
    return reg_bytes(d);
  }
  // A whole page of bytes all 0xFF (libc's compare is the fastest scan at hand).
  bool blank_page(const u8* p) const { return std::memcmp(p, blank.data(), pbytes) == 0; }

  void release(PagePtr& slot) {
    store.drop(slot);
    slot = nullptr;
    stored -= pbytes;
  }

  // The array takes old AND new: an erased page takes the data as it is (a page that stays all
  // 0xFF costs no memory), a programmed one only the bits the data clears. An erased page refers
  // to a stored page of the same contents where there is one: `from` when the data lies in a
  // stored page, else one the store finds, else the register of `donor` when the data is that
  // register's (the register's memory becomes the page, without a copy).
  void and_into(PagePtr& slot, const u8* data, Page* from = nullptr, Die* donor = nullptr) {
    if (!slot) {
      if (blank_page(data)) return;
      stored += pbytes;
      if (from) {
        PageStore::hold(from);
        slot = from;
        return;
      }
      const u64 k = donor && donor->reg_keyed ? donor->reg_key : store.key(data);
      if ((slot = store.find(data, k))) {
      } else if (donor) {
        // The die goes on showing the page, as its register would.
        slot = donor->reg;
        donor->reg = nullptr;
        donor->reg_keyed = false;
        store.publish(slot, k);
        show(*donor, slot);
      } else {
        slot = store.take();
        std::memcpy(PageStore::bytes(slot), data, pbytes);
        store.publish(slot, k);
      }
      return;
    }
    // The same data again leaves the page as it is (and shared where it is shared).
    const u8* held = PageStore::bytes(slot);
    if (data == held || std::memcmp(held, data, pbytes) == 0) return;
    slot = store.own(slot);
    and_bytes(PageStore::bytes(slot), data, pbytes);
    slot = store.settle(slot);
  }
  void erase_block(u32 gblock) {
    Die& d = dies[gblock / cfg.blocks_per_die];
    auto& b = d.blocks[gblock % cfg.blocks_per_die];
    if (!b) return;
    for (auto& p : b->pages)
      if (p) release(p);
    b.reset();
  }

  // Word `w` of page bytes `p`, in bus order (x16 high byte first).
  u16 get_word(const u8* p, u32 w) const {
    return ws == 1 ? static_cast<u16>(0xFF00 | p[w]) : load_be16(p + 2 * w);
  }
  void put_word(u8* p, u32 w, u16 v) const {
    if (ws == 1)
      p[w] = static_cast<u8>(v);
    else
      store_be16(p + 2 * w, v);
  }

  // The bad-block mark value of this bus width and lane, ANDed into every mark page.
  u16 mark_word() const {
    if (ws == 1) return 0x00;
    if (!cfg.mark_8bit) return 0x0000;
    return cfg.mark_lane_high ? 0x00FF : 0xFF00;
  }
  void write_marks(u32 gblock) {
    std::vector<u8> buf(pbytes, 0xFF);
    if (cfg.mark_whole_spare)
      for (u32 w = 0; w < cfg.spare_words; ++w)
        put_word(buf.data(), cfg.main_words + w, mark_word());
    else
      put_word(buf.data(), cfg.main_words + cfg.mark_offset, mark_word());
    for (u32 p : cfg.mark_pages) and_into(page_slot(gblock, p), buf.data());
  }

  // ---- dies ----
  bool die_busy(const Die& d) const { return stuck || d.busy > 0; }
  void advance_time() {
    for (auto& d : dies)
      if (d.busy) --d.busy;
  }
  void reset_bus_state(Die& d) {
    d.busy = 0;
    d.fail = false;
    d.otp_mode = false;
    d.otp_match = 0;
    d.phase = Phase::None;
    d.naddr = 0;
    d.addr_applied = false;
    d.out = Output::Nothing;
    d.id_ptr = 0;
    d.area = 0;
    // The register reads all 0xFF, filled when it is next used.
    clear_view(d);
    d.ptr = 0;
    d.read_loc = {};
    d.read_col = 0;
    d.read_addressed = false;
    d.reg_holds_read = false;
    d.reg_preset = true;
    d.reg_keyed = false;
    d.read_otp = false;
    d.once_armed = false;
    d.prog_loc = {};
    d.prog_otp = false;
    d.input = false;
    d.erase_loc = {};
    d.erase_addressed = false;
  }
  void refresh_active() {
    active.clear();
    if (!dev.powered_) return;
    for (auto& d : dies)
      if (d.ce_low) active.push_back(&d);
  }

  Loc decode(const Die& d, u32 row) const {
    // The device's rows fit 32 bits (the configuration is checked for it).
    Loc l;
    u32 local = row;
    if (!cfg.die_relative_rows) {
      const u32 base = d.index * cfg.blocks_per_die * cfg.pages_per_block;
      if (local < base) return l;
      local -= base;
    }
    l.local_row = local;
    const u32 block = local / cfg.pages_per_block;
    if (block >= cfg.blocks_per_die) return l;
    l.valid = true;
    l.block = d.index * cfg.blocks_per_die + block;
    l.page = local - block * cfg.pages_per_block;
    return l;
  }
  bool otp_valid(const Loc& l) const { return l.local_row < cfg.otp_pages; }

  // Loads the addressed page (or OTP page) into the register, with its bit errors.
  void load(Die& d) {
    d.load_unread = true;
    d.reg_holds_read = true;
    d.reg_preset = false;
    d.reg_keyed = false;
    d.once_armed = false;
    clear_view(d);
    if (d.read_otp) {
      auto it = d.otp.find(d.read_loc.local_row);
      if (it != d.otp.end())
        std::memcpy(reg_bytes(d), PageStore::bytes(it->second), pbytes);
      else
        std::memset(reg_bytes(d), 0xFF, pbytes);
      return;
    }
    Page* src = d.read_loc.valid ? stored_page(d.read_loc.block, d.read_loc.page) : nullptr;
    const u32 k = d.read_loc.valid ? key(d.read_loc.block, d.read_loc.page) : 0;
    auto it = flips.empty() || !d.read_loc.valid ? flips.end() : flips.find(k);
    if (it == flips.end()) {
      show(d, src);
      return;
    }
    u8* reg = reg_bytes(d);
    std::memcpy(reg, src ? PageStore::bytes(src) : blank.data(), pbytes);
    u32 first = ~u32{0}, last = 0;
    for (u32 b : it->second.bits) {
      reg[b / 8] ^= static_cast<u8>(1u << (b % 8));
      first = std::min(first, b / 8 / ws);
      last = std::max(last, b / 8 / ws);
    }
    if (!it->second.persistent) {
      d.once_armed = true;
      d.once_key = k;
      d.once_first = first;
      d.once_last = last;
    }
  }
  // Data output of words [from, from + n): the page read counts once its data goes out (a read
  // that only moves the pointer does not), and a once-only bit error it reaches is used up.
  void note_output(Die& d, u32 from, std::size_t n) {
    if (d.load_unread && n) {
      d.load_unread = false;
      ++page_reads;
    }
    if (d.once_armed && from <= d.once_last && from + n > d.once_first) {
      flips.erase(d.once_key);
      d.once_armed = false;
    }
  }

  // Decodes the address cycles once the command's count has arrived (or, short of that, at the
  // next cycle of another kind).
  void settle_address(Die& d) {
    if (!d.addr_applied && d.naddr != 0) apply_address(d);
  }
  void apply_address(Die& d) {
    d.addr_applied = true;
    const u32 ncol = d.phase == Phase::Erase || d.phase == Phase::Id ? 0 : cfg.column_cycles;
    u32 col = 0, row = 0;
    for (u32 i = 0; i < d.naddr; ++i) {
      if (i < ncol)
        col |= u32{d.addr[i]} << (8 * i);
      else
        row |= u32{d.addr[i]} << (8 * (i - ncol));
    }
    switch (d.phase) {
      case Phase::Id:
        d.out = d.addr[0] == 0x00 ? Output::Id : Output::Nothing;
        d.id_ptr = 0;
        break;
      case Phase::Read:
        d.read_loc = decode(d, row);
        d.read_col = d.area + col;
        d.ptr = d.read_col;
        d.read_addressed = true;
        d.read_otp = d.otp_mode;
        // An OTP read is followed by the data phase without a status poll, so the page loads at
        // the address already; a small-page read loads there too, as the device does.
        if (d.otp_mode || !large) {
          load(d);
          d.out = Output::Data;
          if (!d.otp_mode) d.busy = cfg.busy_read;
        } else {
          d.reg_holds_read = false;  // until 0x30 loads the page just addressed
        }
        break;
      case Phase::Program:
        d.prog_loc = decode(d, row);
        d.prog_otp = d.otp_mode;
        d.ptr = col;
        d.input = true;
        break;
      case Phase::Erase:
        d.erase_loc = decode(d, row);
        d.erase_addressed = true;
        break;
      case Phase::None:
        break;
    }
  }

  void start_phase(Die& d, Phase p) {
    d.phase = p;
    d.naddr = 0;
    d.addr_applied = false;
    d.input = false;
  }

  void preset(Die& d) {
    std::memset(reg_bytes(d), 0xFF, pbytes);
    d.reg_preset = false;
    d.reg_keyed = false;
  }

  void program(Die& d) {
    d.input = false;
    d.phase = Phase::None;
    if (!d.addr_applied || wp) return;
    d.busy = cfg.busy_program;
    d.fail = false;
    const Loc& l = d.prog_loc;
    if (d.prog_otp) {
      if (!otp_valid(l)) {
        d.fail = true;
        return;
      }
      if (d.reg_preset) return;  // all 0xFF: the page stays as it is
      auto& slot = d.otp[l.local_row];
      program_into(slot, d);
      if (!slot) d.otp.erase(l.local_row);
      return;
    }
    if (!l.valid || (cfg.bad_blocks_refuse && bad.count(l.block))) {
      d.fail = true;
      return;
    }
    if (auto it = prog_fail.find(key(l.block, l.page)); it != prog_fail.end()) {
      d.fail = true;
      if (it->second && bad.insert(l.block).second) write_marks(l.block);
      return;
    }
    // A register still at its preset is all 0xFF and leaves the page as it is.
    if (!d.reg_preset) program_into(page_slot(l.block, l.page), d);
  }
  // The register's data into an array or OTP page: what the die shows, or its register.
  void program_into(PagePtr& slot, Die& d) {
    if (d.view)
      and_into(slot, d.view, d.view_page);
    else
      and_into(slot, reg_bytes(d), nullptr, &d);
  }

  void erase(Die& d) {
    d.phase = Phase::None;
    if (!d.erase_addressed || wp) return;
    d.erase_addressed = false;
    d.busy = cfg.busy_erase;
    d.fail = false;
    const Loc& l = d.erase_loc;
    if (d.otp_mode || !l.valid || (cfg.bad_blocks_refuse && bad.count(l.block))) {
      d.fail = true;
      return;
    }
    if (auto it = erase_fail.find(l.block); it != erase_fail.end()) {
      d.fail = true;
      if (it->second && bad.insert(l.block).second) write_marks(l.block);
      return;
    }
    erase_block(l.block);
  }

  // Restarts the data output of the page last read (0x30 with no new address, or the OTP
  // read confirm); loads it again only when a program has used the register since.
  void restart_output(Die& d) {
    if (!d.reg_holds_read) load(d);
    d.ptr = d.read_col;
    d.out = Output::Data;
  }

  void command(Die& d, u8 c) {
    settle_address(d);
    if (die_busy(d) && c != 0x70 && c != 0xFF) return;
    track_otp_entry(d, c);
    if (d.otp_mode) {
      if (c == cfg.otp_program_confirm && d.phase == Phase::Program) return program(d);
      if (c == cfg.otp_read_confirm && d.read_otp && c != 0x00) return restart_output(d);
    }
    switch (c) {
      case 0xFF:
        reset_bus_state(d);
        d.busy = cfg.busy_reset;
        break;
      case 0x70:
        d.out = Output::Status;
        break;
      case 0x90:
        start_phase(d, Phase::Id);
        d.out = Output::Nothing;
        break;
      case 0x00:
      case 0x01:
      case 0x50:
        // A read command with no address after it returns to the data output of the page in
        // the register, at the pointer where it was (the algorithm sends it after polling the
        // status of a read). The area only moves the column of the next address.
        start_phase(d, Phase::Read);
        d.read_addressed = false;
        if (!large) d.area = c == 0x50 ? cfg.main_words : (c == 0x01 ? 256 : 0);
        d.out = Output::Data;
        break;
      case 0x30:
        if (d.phase != Phase::Read) break;
        d.phase = Phase::None;
        if (d.read_addressed && large && !d.read_otp) {
          load(d);
          d.ptr = d.read_col;
          d.out = Output::Data;
          d.busy = cfg.busy_read;
        } else {
          // 0x00 then 0x30 with no address reads the same page again. The algorithm reads the
          // data right after it without polling, so the data is there at once.
          restart_output(d);
        }
        break;
      case 0x80:
        start_phase(d, Phase::Program);
        // The program column is the address's own: the small-page area pointer serves reads
        // only, as the algorithm programs whole pages from column 0 right after a spare read.
        d.reg_preset = true;
        d.reg_keyed = false;
        d.reg_holds_read = false;
        clear_view(d);
        d.once_armed = false;
        d.out = Output::Nothing;
        break;
      case 0x10:
        if (d.phase == Phase::Program) program(d);
        break;
      case 0x60:
        start_phase(d, Phase::Erase);
        d.erase_addressed = false;
        break;
      case 0xD0:
        if (d.phase == Phase::Erase) erase(d);
        break;
      default:
        break;
    }
  }

  void track_otp_entry(Die& d, u8 c) {
    const auto& seq = cfg.otp_entry;
    if (seq.empty()) return;
    if (c == seq[d.otp_match])
      ++d.otp_match;
    else
      d.otp_match = c == seq[0] ? 1 : 0;
    if (d.otp_match == seq.size()) {
      d.otp_match = 0;
      d.otp_mode = true;
    }
  }

  // A run of address cycles, the same as one address() call each: the die takes cycles until its
  // command has its count, and none after that.
  void address_run(Die& d, const u8* cycles, std::size_t n) {
    if (die_busy(d) || d.phase == Phase::None || d.addr_applied) return;
    const u32 need = d.phase == Phase::Erase ? cfg.row_cycles
                     : d.phase == Phase::Id  ? 1
                                             : cycles_per_address;
    for (std::size_t i = 0; i < n; ++i) {
      d.addr[d.naddr++] = cycles[i];
      if (d.naddr >= need || d.naddr == d.addr.size()) return apply_address(d);
    }
  }

  // n data-in cycles from `src` (page byte order), x8 one byte per word.
  void write(Die& d, const u8* src, std::size_t n) {
    settle_address(d);
    if (!d.input || die_busy(d)) return;
    const std::size_t room = d.ptr < words ? words - d.ptr : 0;
    const std::size_t take = std::min(n, room);
    const u32 end = d.ptr + static_cast<u32>(take);
    bool keyed = false;
    if (d.reg_preset) {
      // A whole page from column 0 replaces the preset, unless it is all 0xFF, which leaves the
      // register as the preset would (the free pages past an image cost no copy).
      const bool whole = d.ptr == 0 && take == words;
      if (whole && blank_page(src)) {
        d.ptr = end;
        return;
      }
      d.reg_preset = false;
      // A page programmed again with what it holds, or with what the store took last (the
      // page just programmed into another socket): the register shows that page in place, as
      // after a read, and the program shares it or leaves the array as it is.
      if (whole) {
        Page* held = program_target(d);
        if (held && std::memcmp(PageStore::bytes(held), src, pbytes) == 0)
          PageStore::hold(held);
        else
          held = store.find_recent(src);
        if (held) {
          show(d, held);
          store.drop(held);
          d.ptr = end;
          return;
        }
        // A page new to the store: its lookup at the program finds the index in the cache.
        d.reg_key = store.key(src);
        store.prefetch(d.reg_key);
        keyed = true;
      }
      if (!whole) preset(d);
    }
    if (d.view && take) {
      std::memcpy(reg_bytes(d), d.view, pbytes);
      clear_view(d);
    }
    std::memcpy(reg_bytes(d) + std::size_t{d.ptr} * ws, src, take * ws);
    d.reg_keyed = keyed;
    d.ptr = end;
  }
  // The array page a program of the die goes to, while it holds data.
  Page* program_target(const Die& d) const {
    const Loc& l = d.prog_loc;
    return l.valid && !d.prog_otp ? stored_page(l.block, l.page) : nullptr;
  }

  u16 status_word(const Die& d) const {
    const u8 s =
        static_cast<u8>((die_busy(d) ? 0 : cfg.ready_mask) | (wp ? 0 : 0x80) | (d.fail ? 0x01 : 0));
    return ws == 1 ? static_cast<u16>(0xFF00 | s) : s;
  }

  u16 read_one(Die& d) {
    switch (d.out) {
      case Output::Status: {
        const u16 v = status_word(d);
        advance_time();
        return v;
      }
      case Output::Id: {
        const u16 v = id.empty() ? 0 : id[d.id_ptr++ % id.size()];
        return ws == 1 ? static_cast<u16>(0xFF00 | (v & 0xFF)) : v;
      }
      case Output::Data: {
        if (d.ptr >= words) return 0xFFFF;
        note_output(d, d.ptr, 1);
        return get_word(out_buf(d), d.ptr++);
      }
      case Output::Nothing:
        break;
    }
    return 0xFFFF;
  }

  // n data-out cycles (page byte order, x8 one byte per word). Returns the bytes they drive: in
  // place in the register or the array when the whole run lies within the page's data output,
  // else written to `dst`. dst may be null to advance a die whose output is not driven onto the
  // bus (the result is then null or in place).
  const u8* read(Die& d, u8* dst, std::size_t n) {
    settle_address(d);
    if (d.out == Output::Data) {
      const std::size_t avail = d.ptr < words ? words - d.ptr : 0;
      const std::size_t take = std::min(n, avail);
      note_output(d, d.ptr, take);
      const u8* from = out_buf(d) + std::size_t{d.ptr} * ws;
      d.ptr += static_cast<u32>(take);
      if (take == n) return from;
      if (dst) {
        std::memcpy(dst, from, take * ws);
        std::memset(dst + take * ws, 0xFF, (n - take) * ws);
      }
      return dst;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const u16 v = read_one(d);
      if (!dst) continue;
      if (ws == 1)
        dst[i] = static_cast<u8>(v);
      else
        store_be16(dst + 2 * i, v);
    }
    return dst;
  }

  void floating_fill(u8* dst, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
      if (ws == 1)
        dst[i] = static_cast<u8>(cfg.floating);
      else
        store_be16(dst + 2 * i, cfg.floating);
    }
  }

  // Block read across the selected dies: the first drives the bus. Returns the bytes driven, in
  // place where read() leaves them there (valid until the next call on the device), else in dst.
  const u8* read_bus_view(u8* dst, std::size_t n) {
    if (active.empty()) {
      floating_fill(dst, n);
      return dst;
    }
    record_data(NandTraceEvent::DataOut, n);
    const u8* got = read(*active[0], dst, n);
    for (std::size_t i = 1; i < active.size(); ++i) read(*active[i], nullptr, n);
    return got;
  }
  void read_bus(u8* dst, std::size_t n) {
    const u8* got = read_bus_view(dst, n);
    if (got != dst) std::memcpy(dst, got, n * ws);
  }
  void write_bus(const u8* src, std::size_t n) {
    if (active.empty()) return;
    record_data(NandTraceEvent::DataIn, n);
    for (Die* d : active) write(*d, src, n);
  }

  void check_block(u32 block, u32 page) const {
    if (block >= cfg.blocks_per_die * cfg.dies || page >= cfg.pages_per_block)
      throw std::out_of_range("NandDevice: block " + std::to_string(block) + " page " +
                              std::to_string(page) + " outside the device");
  }
};

// ---- construction ----

namespace {
void validate(const NandConfig& c) {
  auto fail = [](const std::string& what) { throw std::invalid_argument("NandConfig: " + what); };
  if (c.bus_width != 8 && c.bus_width != 16) fail("bus width must be 8 or 16");
  if (c.main_words == 0 || c.pages_per_block == 0 || c.blocks_per_die == 0 || c.dies == 0)
    fail("empty geometry");
  if (c.die_ce_pins.size() != c.dies) fail("one chip-enable pin per die");
  if (c.row_cycles == 0 || c.column_cycles + c.row_cycles > 8) fail("address cycles");
  if (u64{c.blocks_per_die} * c.dies * c.pages_per_block > 0xFFFFFFFFull)
    fail("more rows than 32 bits");
  for (u32 p : c.mark_pages)
    if (p >= c.pages_per_block) fail("mark page outside the block");
  if (c.mark_offset >= c.spare_words) fail("mark offset outside the spare area");
}
}  // namespace

NandDevice::NandDevice(NandConfig cfg, std::shared_ptr<PageStore> store) : cfg_(std::move(cfg)) {
  validate(cfg_);
  impl_ = std::make_unique<Impl>(*this, cfg_, std::move(store));
  // Room for the whole trace (up to 8 MiB) at once, so it never moves while it grows: until
  // events are written into it this is address space, not memory.
  trace_.reserve(std::min(cfg_.trace_limit, std::size_t{1} << 20));
}

NandDevice::~NandDevice() = default;

// ---- supply and pins ----

void NandDevice::set_power(bool on) {
  impl_->record(NandTraceEvent::Power, on ? 1 : 0);
  if (on == powered_) return;
  powered_ = on;
  if (!on)
    for (auto& d : impl_->dies) impl_->reset_bus_state(d);
  impl_->refresh_active();
}

void NandDevice::set_chip_enable(u32 pin, bool asserted) {
  bool mine = false;
  for (auto& d : impl_->dies) {
    if (d.ce_pin != pin) continue;
    d.ce_low = asserted;
    mine = true;
  }
  if (!mine) return;
  impl_->record(NandTraceEvent::ChipEnable, pin | (asserted ? NandTraceEvent::kAsserted : 0));
  impl_->refresh_active();
}

bool NandDevice::selected() const { return !impl_->active.empty(); }

// ---- bus cycles ----

void NandDevice::command(u8 cmd) {
  auto& m = *impl_;
  if (m.active.empty()) return;
  m.record(NandTraceEvent::Command, cmd);
  ++m.cmd_counts[cmd];
  for (auto* d : m.active) m.command(*d, cmd);
}

void NandDevice::address(u8 addr) {
  auto& m = *impl_;
  if (m.active.empty()) return;
  m.record(NandTraceEvent::Address, addr);
  for (auto* d : m.active) m.address_run(*d, &addr, 1);
}

// The dies take their cycles one die after the other: a die's address cycles touch nothing
// another die reads.
void NandDevice::address_block(const u8* cycles, std::size_t n) {
  auto& m = *impl_;
  if (m.active.empty()) return;
  m.record_addresses(cycles, n);
  for (auto* d : m.active) m.address_run(*d, cycles, n);
}

void NandDevice::write_data(u16 word) {
  u8 b[2];
  if (impl_->ws == 1)
    b[0] = static_cast<u8>(word);
  else
    store_be16(b, word);
  impl_->write_bus(b, 1);
}

u16 NandDevice::read_data() {
  u8 b[2];
  impl_->read_bus(b, 1);
  return impl_->ws == 1 ? static_cast<u16>(0xFF00 | b[0]) : load_be16(b);
}

void NandDevice::write_data_block(const u8* bytes, std::size_t n) { impl_->write_bus(bytes, n); }

void NandDevice::write_data_block16(const u16* words, std::size_t n) {
  auto& m = *impl_;
  if (m.active.empty()) return;
  // Into page byte order in chunks, so the per-cycle cost stays a copy.
  std::array<u8, 1024> buf;
  const std::size_t per = buf.size() / m.ws;
  for (std::size_t done = 0; done < n;) {
    const std::size_t c = std::min(per, n - done);
    for (std::size_t i = 0; i < c; ++i) {
      if (m.ws == 1)
        buf[i] = static_cast<u8>(words[done + i]);
      else
        store_be16(&buf[2 * i], words[done + i]);
    }
    m.write_bus(buf.data(), c);
    done += c;
  }
}

void NandDevice::read_data_block(u8* bytes, std::size_t n) { impl_->read_bus(bytes, n); }

const u8* NandDevice::read_data_view(u8* scratch, std::size_t n) {
  return impl_->read_bus_view(scratch, n);
}

void NandDevice::read_data_block16(u16* words, std::size_t n) {
  auto& m = *impl_;
  std::array<u8, 1024> buf;
  const std::size_t per = buf.size() / m.ws;
  for (std::size_t done = 0; done < n;) {
    const std::size_t c = std::min(per, n - done);
    m.read_bus(buf.data(), c);
    for (std::size_t i = 0; i < c; ++i)
      words[done + i] = m.ws == 1 ? static_cast<u16>(0xFF00 | buf[i]) : load_be16(&buf[2 * i]);
    done += c;
  }
}

// ---- busy ----

bool NandDevice::busy() const {
  if (!powered_) return false;
  for (const auto& d : impl_->dies)
    if (impl_->die_busy(d)) return true;
  return false;
}

void NandDevice::tick() {
  if (powered_) impl_->advance_time();
}

// ---- inspection ----

u32 NandDevice::page_bytes() const { return impl_->pbytes; }

std::vector<u8> NandDevice::page(u32 block, u32 page) const {
  impl_->check_block(block, page);
  const u8* p = impl_->find_page(block, page);
  if (!p) return std::vector<u8>(impl_->pbytes, 0xFF);
  return std::vector<u8>(p, p + impl_->pbytes);
}

bool NandDevice::page_is_erased(u32 block, u32 page) const {
  impl_->check_block(block, page);
  return impl_->find_page(block, page) == nullptr;
}

std::vector<u8> NandDevice::otp_page(u32 page) const { return otp_page(page, 0); }

std::vector<u8> NandDevice::otp_page(u32 page, u32 die) const {
  if (die >= cfg_.dies || page >= cfg_.otp_pages)
    throw std::out_of_range("NandDevice: OTP page outside the device");
  const auto& otp = impl_->dies[die].otp;
  auto it = otp.find(page);
  if (it == otp.end()) return std::vector<u8>(impl_->pbytes, 0xFF);
  const u8* p = PageStore::bytes(it->second);
  return std::vector<u8>(p, p + impl_->pbytes);
}

u64 NandDevice::stored_bytes() const { return impl_->stored; }

const PageStore& NandDevice::store() const { return impl_->store; }

void NandDevice::clear_trace() {
  trace_.clear();
  impl_->cmd_counts.fill(0);
  impl_->page_reads = 0;
  impl_->dropped = 0;
}

std::size_t NandDevice::trace_dropped() const { return impl_->dropped; }

std::size_t NandDevice::count_commands(u8 cmd) const {
  return static_cast<std::size_t>(impl_->cmd_counts[cmd]);
}

u64 NandDevice::page_reads() const { return impl_->page_reads; }

bool NandDevice::is_bad(u32 block) const { return impl_->bad.count(block) != 0; }

u8 NandDevice::status(u32 die) const {
  if (die >= cfg_.dies) throw std::out_of_range("NandDevice: no such die");
  return static_cast<u8>(impl_->status_word(impl_->dies[die]));
}

// ---- fault injection ----

void NandDevice::add_factory_bad_block(u32 block) {
  impl_->check_block(block, 0);
  impl_->bad.insert(block);
  impl_->write_marks(block);
}

void NandDevice::fail_program(u32 block, u32 page, bool grow_bad) {
  impl_->check_block(block, page);
  impl_->prog_fail[impl_->key(block, page)] = grow_bad;
}

void NandDevice::fail_erase(u32 block, bool grow_bad) {
  impl_->check_block(block, 0);
  impl_->erase_fail[block] = grow_bad;
}

void NandDevice::clear_failures() {
  impl_->prog_fail.clear();
  impl_->erase_fail.clear();
}

void NandDevice::set_stuck_busy(bool on) { impl_->stuck = on; }

void NandDevice::set_id_word(u32 index, u16 value) {
  auto& id = impl_->id;
  if (index >= id.size()) id.resize(index + 1, 0);
  id[index] = value;
}

void NandDevice::set_write_protect(bool on) { impl_->wp = on; }

void NandDevice::flip_bits(u32 block, u32 page, u32 bits, bool persistent) {
  const u32 main_bytes = cfg_.main_words * impl_->ws;
  bits = std::min(bits, main_bytes);
  std::vector<u32> pos;
  pos.reserve(bits);
  for (u32 i = 0; i < bits; ++i)
    pos.push_back(static_cast<u32>(u64{i} * main_bytes / bits) * 8 + i % 8);
  flip_bits_at(block, page, pos, persistent);
}

void NandDevice::flip_bits_at(u32 block, u32 page, const std::vector<u32>& bit_positions,
                              bool persistent) {
  impl_->check_block(block, page);
  for (u32 b : bit_positions)
    if (b / 8 >= impl_->pbytes) throw std::out_of_range("NandDevice: flipped bit outside the page");
  const u32 k = impl_->key(block, page);
  if (bit_positions.empty())
    impl_->flips.erase(k);
  else
    impl_->flips[k] = Flip{bit_positions, persistent};
}

void NandDevice::poke(u32 block, u32 page, u32 word_offset, u16 value) {
  auto& m = *impl_;
  m.check_block(block, page);
  if (word_offset >= m.words) throw std::out_of_range("NandDevice: word outside the page");
  auto& slot = m.page_slot(block, page);
  if (slot) {
    slot = m.store.own(slot);
  } else {
    slot = m.store.take();
    std::memset(PageStore::bytes(slot), 0xFF, m.pbytes);
    m.stored += m.pbytes;
  }
  m.put_word(PageStore::bytes(slot), word_offset, value);
  // An all-0xFF page holds no memory; any other shares what holds the same bytes.
  if (m.blank_page(PageStore::bytes(slot)))
    m.release(slot);
  else
    slot = m.store.settle(slot);
}

}  // namespace sim
