/*
 * Gives the fuzz targets their common parts: which scheme an input runs, what its parameters
 * answer, what image it programs, and how a failed check becomes a finding. The registry is turned
 * into a table of IDs and names, narrowed by environment variables, and PickScheme maps an input's
 * choice onto that list. ParamAnswers and ReadImage then consume further input fields in a fixed
 * order, so a change to what they read changes the meaning of stored inputs. FailureTrap catches
 * the harness's test failures, and the text from First can go to ReportFinding, which decides
 * whether the process should stop. The tables are built on first use and kept for the whole
 * process.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "bbm/scheme_registration.h"
#include "bbm/scheme_registry.h"
#include "support/bbm/scheme_harness.h"

namespace fuzz {

bool Verbose() {
  // Read once, so later changes to the environment have no effect; a variable that is set but
  // empty also counts as on.
  static const bool verbose = std::getenv("NANDALG_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

// ---- the registered schemes -----------------------------------------------------------------

namespace {

std::map<u32, std::string> RegisteredSchemes() {
  std::map<u32, std::string> out;
  const auto& reg = bbm::g_scheme_registry;
  for (int i = 0; i < reg.Count(); ++i) {
    const BadBlockMgr::QueryFn fn = reg.Entry(i);
    void* id = nullptr;
    void* name = nullptr;
    if (!fn || !fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id) || !fn(BadBlockMgr::BB_QUERY_NAME, &name))
      continue;
    // A scheme that does not answer both queries was skipped above. emplace keeps the first entry
    // if two schemes report the same ID.
    out.emplace(static_cast<u32>(bbm::QueryItemToId(id)),
                name ? static_cast<const char*>(name) : "");
  }
  return out;
}

[[noreturn]] void BadFilter(const char* var, const std::string& filter, const std::string& why) {
  std::fprintf(stderr, "%s=\"%s\": %s\n", var, filter.c_str(), why.c_str());
  std::exit(2);
}

// The registered IDs an environment variable lists ("53,72,100-199"); nullopt when it is unset
// or empty. Exits with a message when the list is malformed or names no registered scheme.
std::optional<std::set<u32>> IdsFromEnvironment(const char* var) {
  const char* env = std::getenv(var);
  if (!env || !*env) return std::nullopt;
  const std::string filter = env;
  std::set<u32> wanted;
  std::size_t at = 0;
  // With "53," the last pass starts at the text's end and finds an empty item, which is skipped;
  // without a trailing comma, at ends up one past the size and the loop stops.
  while (at <= filter.size()) {
    const std::size_t comma = std::min(filter.find(',', at), filter.size());
    const std::string item = filter.substr(at, comma - at);
    at = comma + 1;
    if (item.empty()) continue;
    char* end = nullptr;
    const unsigned long lo = std::strtoul(item.c_str(), &end, 10);
    unsigned long hi = lo;
    if (*end == '-') hi = std::strtoul(end + 1, &end, 10);
    // Text left after the number or range is refused, and so is a reversed range such as "72-53".
    if (*end || hi < lo) BadFilter(var, filter, "\"" + item + "\" is not an ID or a range A-B");
    // Walking the registered schemes instead of the range keeps a huge range cheap and lets its
    // ends be unregistered: with 53 and 72 registered, "50-60" selects 53.
    for (const auto& [id, name] : Schemes())
      if (id >= lo && id <= hi) wanted.insert(id);
  }
  // Stopping here also keeps a filter from handing PickScheme an empty list, whose size it divides
  // by.
  if (wanted.empty()) BadFilter(var, filter, "no registered scheme has such an ID");
  return wanted;
}

std::vector<u32> SelectIds() {
  std::vector<u32> all;
  // The map and the set both iterate in ascending order, so either result is sorted, as the binary
  // search in PickScheme requires.
  for (const auto& [id, name] : Schemes()) all.push_back(id);
  const std::optional<std::set<u32>> wanted = IdsFromEnvironment("NANDALG_FUZZ_IDS");
  if (!wanted) return all;
  return {wanted->begin(), wanted->end()};
}

}  // namespace

// The tables live to the end of the process (the exit handlers print them).
const std::map<u32, std::string>& Schemes() {
  static const auto* schemes = new std::map<u32, std::string>(RegisteredSchemes());
  return *schemes;
}

const std::vector<u32>& FuzzedSchemeIds() {
  static const auto* ids = new std::vector<u32>(SelectIds());
  return *ids;
}

namespace {

// Where a scheme's layout does on purpose what the harness's strict checks refuse.
struct Allowance {
  // One row allows one kind of exception, so a scheme that needs two has two rows, as ID 0 does.
  u32 id;
  enum Kind { kTwice, kBadTarget, kBeyond } kind;
  const char* reason;
};
constexpr Allowance kAllowances[] = {
    {0, Allowance::kBadTarget, "None writes every block where the image has it, bad or not"},
    {0, Allowance::kTwice, "None writes bad blocks too, after their zero fill or marks"},
    {51, Allowance::kTwice,
     "the clamped ends of the areas take every image block that does not fit"},
    {65, Allowance::kTwice,
     "the clamped ends of the areas take every image block that does not fit"},
    {140, Allowance::kBadTarget,
     "with \"BBM RB: Read Bad Blocks\" set every block is taken where it is, bad or not"},
    {228, Allowance::kBadTarget, "image block 0 goes to block 0 even where block 0 is bad"},
    {238, Allowance::kBadTarget, "the mark block goes to the last block, bad or not"},
    {254, Allowance::kBadTarget, "image block 0 goes to block 0 even where block 0 is bad"},
    {273, Allowance::kBadTarget, "block 0 is programmed even when it is bad"},
    {284, Allowance::kBadTarget,
     "with no boot area the boot partitions' bad blocks are programmed"},
    {287, Allowance::kBadTarget,
     "blocks outside the boot, RAW, RSC and instance areas are programmed one to one, bad or "
     "not"},
    {340, Allowance::kBadTarget, "block 0 is programmed on every socket whatever the scan found"},
    {350, Allowance::kBadTarget,
     "block 0 is programmed even when it is bad: the boot ROM starts there"},
};

}  // namespace

void ApplyAllowances(bbmtest::SchemeHarness& h, u32 id) {
  for (const Allowance& a : kAllowances) {
    // The loop goes on after a match because an ID can have several rows. An ID without a row
    // keeps all the strict checks.
    if (a.id != id) continue;
    if (a.kind == Allowance::kTwice) h.AllowTwice(a.reason);
    if (a.kind == Allowance::kBadTarget) h.AllowBadTarget(a.reason);
    if (a.kind == Allowance::kBeyond) h.AllowBeyondDevice(a.reason);
  }
}

bool KnownFinding(u32 id) {
  // An unset variable means that no finding is known; a malformed one ends the process on the
  // first call.
  static const auto* known =
      new std::set<u32>(IdsFromEnvironment("NANDALG_FUZZ_KNOWN").value_or(std::set<u32>{}));
  return known->count(id) != 0;
}

bool ReportFinding(const char* target, u32 id, const std::string& finding) {
  // The result tells the caller whether to abort. A known finding returns false, so fuzzing goes
  // on past it.
  if (finding.empty()) return false;
  if (!KnownFinding(id)) {
    std::fprintf(stderr, "%s: finding in scheme ID %u: %s\n", target, id, finding.c_str());
    return true;
  }
  // Said once per ID in each process.
  static auto* said = new std::set<u32>;
  if (said->insert(id).second)
    std::fprintf(stderr, "%s: known finding in scheme ID %u: %s\n", target, id, finding.c_str());
  return false;
}

u32 PickScheme(u16 choice, std::optional<u32> pinned) {
  // A pinned scheme wins over the input and is not checked against the filter.
  if (pinned) return *pinned;
  const std::vector<u32>& ids = FuzzedSchemeIds();
  // With the flag set, the other bits are the ID itself, so the input keeps its scheme when the
  // filter changes, as long as that ID stays selected. An ID that is not selected falls through to
  // the index below, so the input still runs something.
  if (choice & kSchemeById) {
    const u32 id = choice & ~u32{kSchemeById} & 0xFFFFu;
    if (std::binary_search(ids.begin(), ids.end(), id)) return id;
  }
  // With IDs 53, 72 and 100 selected, an unflagged choice of 4 takes index 1, which is 72.
  return ids[choice % ids.size()];
}

// ---- parameter answers ----------------------------------------------------------------------

ParamAnswers::ParamAnswers(ByteReader& in, const ParamEdges& edges) : edges_(edges) {
  // A count byte is followed by five bytes an entry. Once the input runs out the reader returns
  // zeros, so the remaining entries have tag 0 and count as missing.
  const u32 n = in.U8();
  for (u32 i = 0; i < n; ++i) {
    const u8 tag = in.U8();
    entries_.push_back({tag, in.U32()});
  }
}

std::vector<std::string> ParamAnswers::asked() const {
  // Find numbers the names from 0 without gaps, so each index falls inside the vector and each
  // slot is filled.
  std::vector<std::string> out(order_.size());
  for (const auto& [name, index] : order_) out[index] = name;
  return out;
}

const ParamAnswers::Entry* ParamAnswers::Find(const std::string& name) {
  // A new name gets the number of names asked before it as its index, and a known name keeps its
  // own. Entries are thus used in the order of first asking, and a name asked both as number and
  // as text draws on the same entry.
  const auto it = order_.emplace(name, order_.size()).first;
  const Entry* e = it->second < entries_.size() ? &entries_[it->second] : nullptr;
  return e && (e->tag & 7) != 0 ? e : nullptr;  // tag 0: missing
}

std::optional<u32> ParamAnswers::Value(const std::string& name) {
  // A name asked again gets the answer it got first: an entry that follows the previous answer
  // would otherwise change with what was asked in between, and the module's readers of one
  // setting (the algorithm and the scheme, say) would see two values of it.
  const auto known = numbers_.find(name);
  const Entry* e = known == numbers_.end() ? Find(name) : nullptr;
  std::optional<u32> v = known != numbers_.end() ? known->second : std::nullopt;
  if (e) v = Number(*e);
  // e is set only on the first asking; a remembered answer already has its cap applied.
  if (const auto cap = caps_.find(name); e && v && cap != caps_.end())
    v = std::min(*v, cap->second);
  // A repeated answer also moves last_, so an entry with tag 7 follows the number given most
  // recently. Missing answers and texts leave it alone.
  if (v) last_ = *v;
  numbers_.emplace(name, v);
  given_[name].number = v;
  if (Verbose())
    std::fprintf(stderr, "  parameter \"%s\": %s\n", name.c_str(),
                 v ? std::to_string(*v).c_str() : "missing");
  return v;
}

std::optional<std::string> ParamAnswers::Text(const std::string& name) {
  const auto known = texts_.find(name);
  const Entry* e = known == texts_.end() ? Find(name) : nullptr;
  std::optional<std::string> t = known != texts_.end() ? known->second : std::nullopt;
  if (e) {
    char buf[16];
    // Tag bit 0x80 selects hexadecimal and bit 0x40 a run of one digit. Tag 0x81 with value 0x1FF
    // gives "0xFF"; tag 0x41 (65) with value 1203 gives the digit 5 three times, "555". A length
    // of 0 gives an empty text, which differs from a missing one.
    std::snprintf(buf, sizeof buf, (e->tag & 0x80) ? "0x%X" : "%u", Number(*e));
    t = (e->tag & 0x40) ? std::string(e->value % 600, static_cast<char>('0' + e->tag % 10))
                        : std::string(buf);
  }
  texts_.emplace(name, t);
  given_[name].text = t;
  if (Verbose())
    std::fprintf(stderr, "  text parameter \"%s\": %s\n", name.c_str(),
                 t ? ("\"" + t->substr(0, 40) + "\"").c_str() : "missing");
  return t;
}

u32 ParamAnswers::Number(const Entry& e) const {
  const u32 v = e.value;
  const ParamEdges& g = edges_;
  switch (e.tag & 7) {
    case 1:
      return v & 0xFFu;
    case 2:
      return v & 0xFFFFu;
    case 3:
      return v;
    // Counts from the device's first block, and the next case from its last: with 1024 blocks,
    // value 1030 gives 6 here and 1017 there. dev_blocks must not be zero.
    case 4:
      return v % g.dev_blocks;
    case 5:
      return g.dev_blocks - 1 - v % g.dev_blocks;
    case 6: {
      // The value picks by position, 21 giving index 4 of the 17, dev_blocks. Inserting or
      // reordering entries changes what stored inputs mean.
      const u32 edges[] = {0,
                           1,
                           2,
                           g.dev_blocks - 1,
                           g.dev_blocks,
                           g.dev_blocks + 1,
                           g.img_blocks,
                           g.pages_per_block - 1,
                           g.pages_per_block,
                           g.main_bytes,
                           g.spare_bytes,
                           g.main_bytes + g.spare_bytes,
                           g.max_bad,
                           0x7FFFFFFFu,
                           0x80000000u,
                           0xFFFFFFFEu,
                           0xFFFFFFFFu};
      return edges[v % (sizeof edges / sizeof edges[0])];
    }
    default:  // the previous answer and a little more: the End after a Start, and the like
      // After an answer of 100, value 70 gives 106. Find has already dropped tag 0, so only tag 7
      // arrives here.
      return last_ + v % 64;
  }
}

// ---- the image ------------------------------------------------------------------------------

ImageChoice ReadImage(ByteReader& in, u64 page_bytes, u64 block_bytes, u64 area, bool beyond) {
  // All fields are read whatever the mode or size code, so changing either does not shift the
  // fields that follow.
  const u8 mode = in.U8();
  const std::vector<u8> given = in.Bytes(in.U16());
  ImageChoice out;
  out.bytes.assign(static_cast<std::size_t>(area), 0xFF);
  auto put = [&](u64 at) {
    // Clips the copy at the end of the area; at must not exceed area, or the unsigned difference
    // would wrap.
    const u64 n = std::min<u64>(given.size(), area - at);
    std::copy_n(given.begin(), static_cast<std::size_t>(n),
                out.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  switch (mode % 4) {
    case 0:  // the bytes, then erased
      put(0);
      break;
    case 1:  // at every page's start
      // When the given bytes are longer than a page, the next copy overwrites the overrun, so each
      // page still begins with the first of them. The step must be nonzero here and in the block
      // loop.
      for (u64 at = 0; at < area; at += page_bytes) put(at);
      break;
    case 2:  // at every block's start
      for (u64 at = 0; at < area; at += block_bytes) put(at);
      break;
    default:  // the harness's pattern, the bytes first
      for (u64 i = 0; i < area; ++i) out.bytes[i] = bbmtest::SchemeHarness::PatternByte(i);
      put(0);
      break;
  }
  // Only the reported size varies from here on; the buffer keeps the full area.
  const u8 size_code = in.U8();
  const u32 v = in.U32();
  switch (size_code % 4) {
    case 0:
      out.reported = area;
      break;
    case 1:
      out.reported = std::min<u64>(given.size(), area);
      break;
    case 2:
      out.reported = v % (area + 1);
      break;
    default:  // beyond the area: more than the device holds
      // With an area of 1000, v = 1500 reports 1500 if beyond is set (modulo 2001) and 499 if not
      // (modulo 1001).
      out.reported = v % ((beyond ? 2 : 1) * area + 1);
      break;
  }
  return out;
}

// ---- the failure trap -----------------------------------------------------------------------

FailureTrap::FailureTrap()
    : reporter_(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &results_),
      saved_(GTEST_FLAG_GET(throw_on_failure)) {
  // Makes a failed GoogleTest check throw, which ends the run at its first failure, while
  // reporter_ collects the result instead of failing a test. The flag is process-wide, so the
  // initializer list saves its old value before this line changes it.
  GTEST_FLAG_SET(throw_on_failure, true);
}

FailureTrap::~FailureTrap() { GTEST_FLAG_SET(throw_on_failure, saved_); }

std::string FailureTrap::First() const {
  // Results that are not failures are passed over. With no failure the text is empty, which
  // ReportFinding takes as nothing found.
  for (int i = 0; i < results_.size(); ++i) {
    if (!results_.GetTestPartResult(i).failed()) continue;
    std::string text = results_.GetTestPartResult(i).message();
    if (text.rfind("Failed\n", 0) == 0) text.erase(0, 7);  // ADD_FAILURE's first line
    return text;
  }
  return {};
}

// ---- the per-ID table -----------------------------------------------------------------------

void IdTable::Count(u32 id, std::size_t column) {
  std::vector<u64>& row = rows_[id];
  // Gives a new row a zero for each column, which Print relies on when it indexes the row. A
  // column number out of range is not counted.
  row.resize(columns_.size());
  if (column < row.size()) ++row[column];
}

void IdTable::Print(std::FILE* out, const char* target) const {
  std::fprintf(out, "%s: inputs per scheme ID\n%6s", target, "ID");
  for (const std::string& c : columns_) std::fprintf(out, " %11s", c.c_str());
  std::fprintf(out, "  name\n");
  // Goes by the selected IDs and not by the counted rows, so a scheme that no input reached shows
  // up with zeros.
  for (u32 id : FuzzedSchemeIds()) {
    const auto it = rows_.find(id);
    std::fprintf(out, "%6u", id);
    for (std::size_t c = 0; c < columns_.size(); ++c)
      std::fprintf(out, " %11llu",
                   static_cast<unsigned long long>(it == rows_.end() ? 0 : it->second[c]));
    std::fprintf(out, "  %s\n", Schemes().at(id).c_str());
  }
  std::fflush(out);
}

}  // namespace fuzz
