/*
 * Turns command-line values and NAME=VALUE files into checked structures, and renders rejected
 * text for messages. Single values pass through ParseNumber and RequireNumber, then a range check;
 * list parsers cut their text with Split and apply those checks to the items. Files take a longer
 * path: ReadFileBytes loads them, ParseParamText makes Params of the lines, and the OTP and device
 * parsers match the names and check the values. Errors travel up as UsageError, and outer layers
 * catch some to add the origin or parameter name. Pieces are views into the caller's text, which
 * must outlive them; results hold their own copies.
 */
#include "tools/nandprog/values.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace nandprog {

namespace {

// Printable ASCII as it is, every other byte as \xHH.
void AppendEscaped(std::string& out, std::string_view s) {
  for (const char c : s) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9. The cast
    // keeps it at two hex digits.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
}

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n";
  const auto b = s.find_first_not_of(blanks);
  // A text of blanks only gives an empty view; without this return, substr would get npos as its
  // start and throw.
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

// Cuts at every separator and keeps empty pieces, so the result has at least one element and
// callers may read parts[0] unchecked. "1,,2" gives "1", "", "2", and the empty piece then fails
// as not a number.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

u32 Socket(std::string_view text, std::string_view what) {
  const u32 s = RequireNumber(text, what);
  if (s < 1 || s > 4) throw UsageError(std::string(what) + " " + Quote(text) + " is not 1-4");
  return s;
}

// The limit is exclusive: with 2048 blocks, 2047 passes and 2048 throws with the range 0-2047. The
// message subtracts 1, so the limit must not be 0.
u32 Below(std::string_view text, u32 limit, std::string_view what) {
  const u32 v = RequireNumber(text, what);
  if (v >= limit)
    throw UsageError(std::string(what) + " " + Quote(text) + " is beyond the device (0-" +
                     std::to_string(limit - 1) + ")");
  return v;
}

}  // namespace

std::string Quote(std::string_view text) {
  // Enough to recognise a value or a path; the ends of a longer one, and its length.
  constexpr std::size_t kWhole = 80, kHead = 52, kTail = 24;
  std::string out = "'";
  // Lengths count input bytes before escaping. A 100-byte text shows its first 52 and last 24
  // bytes followed by "(100 bytes)"; head and tail cannot overlap, since they add up to 76 and
  // this branch takes texts up to 80.
  if (text.size() <= kWhole) {
    AppendEscaped(out, text);
    return out + "'";
  }
  AppendEscaped(out, text.substr(0, kHead));
  out += "...";
  AppendEscaped(out, text.substr(text.size() - kTail));
  return out + "' (" + std::to_string(text.size()) + " bytes)";
}

// The limit applies to the escaped output and is tested before each character. An escape is
// therefore never cut in half, but the result can run a few characters past the limit: at 239 of
// 240, a \xHH still goes in whole, then "..." follows.
std::string OneLine(std::string_view text, std::size_t limit) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  std::string out;
  for (const char c : text) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    if (c == '\n')
      out += "\\n";
    else
      AppendEscaped(out, std::string_view(&c, 1));
  }
  return out;
}

namespace {
// Every operation with its name, in the order of the enumeration.
constexpr std::pair<Op, const char*> kOps[] = {
    {Op::Id, "id"},           {Op::Erase, "erase"},   {Op::Blank, "blank"},
    {Op::Program, "program"}, {Op::Verify, "verify"}, {Op::Read, "read"},
};
}  // namespace

// Indexes the table by the enumerator's value, so kOps must keep the order of Op; a new operation
// needs its entry at the same position.
const char* OpName(Op op) { return kOps[static_cast<int>(op)].second; }

std::vector<Op> DefaultOps() { return {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify}; }

std::optional<u32> ParseNumber(std::string_view text) {
  int base = 10;
  std::string_view digits = text;
  // The prefix counts only when something follows it. A bare "0x" stays in base 10, where the x
  // makes it no number. A leading zero does not mean octal: "010" is 10.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // An empty text is no number rather than 0, which is how empty list items and missing fields get
  // rejected.
  if (digits.empty()) return std::nullopt;
  u64 v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * base + d;
    // Checked after each digit, so v is at most 0xFFFFFFFF before the next step and v * 16 + 15
    // stays far below the 64-bit limit. Checking only after the loop would let a long text wrap
    // round and pass.
    if (v > 0xFFFFFFFFull) throw UsageError("number " + Quote(text) + " does not fit 32 bits");
  }
  return static_cast<u32>(v);
}

u32 RequireNumber(std::string_view text, std::string_view what) {
  const auto v = ParseNumber(text);
  if (!v) throw UsageError(std::string(what) + " " + Quote(text) + " is not a number");
  return *v;
}

std::vector<u32> ParseSockets(std::string_view text) {
  std::set<u32> seen;
  for (auto item : Split(text, ',')) {
    const u32 s = Socket(item, "socket");
    // Repeats are found by value, not spelling: "1,0x1" is a repeat. The set also sorts, so "3,1"
    // returns 1, 3.
    if (!seen.insert(s).second) throw UsageError("socket " + Quote(item) + " is listed twice");
  }
  return {seen.begin(), seen.end()};
}

// Accepts single blocks and inclusive ranges, mixed. "2:5,200-203" gives socket 2 and blocks 5,
// 200, 201, 202 and 203. Overlapping entries merge silently in the set, unlike repeated sockets in
// ParseSockets.
std::pair<u32, std::set<u32>> ParseBadBlocks(std::string_view text, const Geometry& g) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos)
    throw UsageError("bad blocks " + Quote(text) + " are not S:BLOCKS");
  const u32 socket = Socket(text.substr(0, colon), "socket");
  std::set<u32> blocks;
  for (auto item : Split(text.substr(colon + 1), ',')) {
    const auto dash = item.find('-');
    if (dash == std::string_view::npos) {
      blocks.insert(Below(item, g.blocks, "bad block"));
      continue;
    }
    const u32 lo = Below(item.substr(0, dash), g.blocks, "bad block");
    const u32 hi = Below(item.substr(dash + 1), g.blocks, "bad block");
    if (lo > hi) throw UsageError("bad block range " + Quote(item) + " runs backwards");
    // Both ends are already below g.blocks, which bounds the loop and keeps b from wrapping past
    // the largest u32.
    for (u32 b = lo; b <= hi; ++b) blocks.insert(b);
  }
  return {socket, blocks};
}

RandomBad ParseRandomBad(std::string_view text, const Geometry& g) {
  const auto parts = Split(text, ':');
  if (parts.size() > 2) throw UsageError("random bad blocks " + Quote(text) + " are not N[:SEED]");
  RandomBad r;
  r.count = RequireNumber(parts[0], "random bad block count");
  // Block 0 always stays good, as the factory guarantees.
  if (r.count >= g.blocks)
    throw UsageError("random bad block count " + Quote(parts[0]) + " is more than the device's " +
                     std::to_string(g.blocks - 1) + " blocks after block 0");
  // Without a second part the seed keeps its default of 1. "5:" does have a second part, an empty
  // one, and is rejected.
  if (parts.size() == 2) r.seed = RequireNumber(parts[1], "random seed");
  return r;
}

// Looks the kind up in a table that gives its field count, then checks the fields that kind uses.
// Those it does not use keep their zero defaults. "flip:1:5:3:2" asks for 2 bit errors in socket
// 1, block 5, page 3.
Fault ParseFault(std::string_view text, const Geometry& g) {
  struct Shape {
    const char* name;
    Fault::Kind kind;
    std::size_t fields;  // after the kind
    const char* form;
  };
  static const Shape kShapes[] = {
      {"program", Fault::Kind::Program, 3, "program:S:BLOCK:PAGE"},
      {"erase", Fault::Kind::Erase, 2, "erase:S:BLOCK"},
      {"flip", Fault::Kind::Flip, 4, "flip:S:BLOCK:PAGE:BITS"},
      {"busy", Fault::Kind::Busy, 1, "busy:S"},
      {"id", Fault::Kind::Id, 2, "id:S:BYTE"},
      {"empty", Fault::Kind::Empty, 1, "empty:S"},
      {"wp", Fault::Kind::WriteProtect, 1, "wp:S"},
  };
  const auto parts = Split(text, ':');
  const Shape* shape = nullptr;
  for (const auto& s : kShapes)
    if (parts[0] == s.name) shape = &s;
  if (!shape)
    throw UsageError("fault " + Quote(text) + ": unknown fault kind " + Quote(parts[0]) +
                     " (program, erase, flip, busy, id, empty, wp)");
  // The kind itself is one part, hence the + 1: "erase:1:5" has 3 parts for 2 fields. The indexing
  // of parts below relies on this check, so a new kind must state its field count correctly.
  if (parts.size() != shape->fields + 1)
    throw UsageError("fault " + Quote(text) + " is not " + shape->form);
  Fault f;
  f.kind = shape->kind;
  f.text = std::string(text);
  f.socket = Socket(parts[1], "fault socket");
  switch (f.kind) {
    case Fault::Kind::Program:
    case Fault::Kind::Flip:
      f.block = Below(parts[2], g.blocks, "fault block");
      f.page = RequireNumber(parts[3], "fault page");
      if (f.page >= g.pages_per_block)
        throw UsageError("fault page " + Quote(parts[3]) + " is beyond the block (0-" +
                         std::to_string(g.pages_per_block - 1) + ")");
      if (f.kind == Fault::Kind::Flip) {
        f.value = RequireNumber(parts[4], "bit errors");
        if (f.value < 1 || f.value > g.main_bytes())
          throw UsageError("bit errors " + Quote(parts[4]) + " are not 1-" +
                           std::to_string(g.main_bytes()) + " (one per main-area byte)");
      }
      break;
    case Fault::Kind::Erase:
      f.block = Below(parts[2], g.blocks, "fault block");
      break;
    case Fault::Kind::Id: {
      f.value = RequireNumber(parts[2], "device ID");
      // The ID has to fit one bus word: at most 0xFF on an 8-bit bus and 0xFFFF on a 16-bit one.
      const u32 max = g.bus_width == 16 ? 0xFFFF : 0xFF;
      if (f.value > max)
        throw UsageError("device ID " + Quote(parts[2]) + " does not fit the " +
                         std::to_string(g.bus_width) + "-bit bus");
      break;
    }
    case Fault::Kind::Busy:
    case Fault::Kind::Empty:
    case Fault::Kind::WriteProtect:
      break;
  }
  return f;
}

std::vector<Op> ParseOps(std::string_view text) {
  std::vector<Op> ops;
  for (auto item : Split(text, ',')) {
    bool found = false;
    for (const auto& [op, name] : kOps) {
      if (item == name) {
        // Appended as found, so order and repeats survive: "read,erase,read" yields three
        // operations. Items are not trimmed, so a blank after a comma makes the name unknown.
        ops.push_back(op);
        found = true;
      }
    }
    if (!found)
      throw UsageError("operation " + Quote(item) +
                       " is not one of id, erase, blank, program, verify, read");
  }
  return ops;
}

Param ParseParam(std::string_view text) {
  // Splits at the first '='; later ones belong to the value, so "a=b=c" gives the name "a" and the
  // text "b=c".
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    throw UsageError("parameter " + Quote(text) + " is not NAME=VALUE");
  Param p;
  p.name = std::string(Trim(text.substr(0, eq)));
  if (p.name.empty()) throw UsageError("parameter " + Quote(text) + " has no name");
  const std::string_view value = Trim(text.substr(eq + 1));
  // ParseNumber knows only the value, so its overflow error is replaced by one that also names the
  // parameter.
  try {
    p.number = ParseNumber(value);
  } catch (const UsageError&) {
    throw UsageError("parameter " + Quote(p.name) + ": value " + Quote(value) +
                     " does not fit 32 bits");
  }
  // Exactly one form is filled in: a number leaves the text empty, and a value that is no number
  // leaves the number unset. An empty value ends up as empty text.
  if (!p.number) p.text = std::string(value);
  return p;
}

std::vector<Param> ParseParamText(std::string_view text, std::string_view origin) {
  std::vector<Param> out;
  u32 line_no = 0;
  for (auto line : Split(text, '\n')) {
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // line in the file.
    ++line_no;
    // Trimming first drops the \r of CRLF files and lets an indented # still start a comment.
    const auto t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    try {
      out.push_back(ParseParam(t));
    } catch (const UsageError& e) {
      throw UsageError(std::string(origin) + ":" + std::to_string(line_no) + ": " + e.what());
    }
  }
  return out;
}

std::vector<Param> ReadParamFile(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path, "parameter file");
  return ParseParamText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        path.string());
}

u64 OtpArea::SectorBytes(std::size_t i, const Geometry& g) const {
  // The column must lie inside the page, as ParseOtpText ensures, or the unsigned subtraction
  // would wrap. With 4096 main and 256 spare words, column 4096 leaves 256 words.
  return u64{g.main_words + g.spare_words - pages[i].column} * g.word_bytes();
}

u64 OtpArea::Bytes(const Geometry& g) const {
  u64 n = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) n += SectorBytes(i, g);
  return n;
}

OtpArea ParseOtpText(std::string_view text, std::string_view origin, const Geometry& g) {
  OtpArea otp;
  auto byte = [](std::string_view name, std::string_view text) -> u8 {
    const u32 v = RequireNumber(text, name);
    if (v > 0xFF) throw UsageError(std::string(name) + " " + Quote(text) + " is not a byte");
    return static_cast<u8>(v);
  };
  // The value as written: numbers come back in hex, the way command bytes are written.
  auto written = [](const Param& p) {
    // ParseParam has already turned a lone value into a number. Writing it back as text lets one
    // command and a list share the same code: "41" becomes "0x29" and is parsed to 41 again.
    if (!p.number) return p.text;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", *p.number);
    return std::string(buf);
  };
  for (const Param& p : ParseParamText(text, origin)) {
    const std::string where = std::string(origin) + ": ";
    try {
      if (p.name == "commands") {
        // A later commands line replaces the earlier one, whereas page lines add up.
        otp.commands.clear();
        // The items are views into this string, so it needs a name that lives through the loop.
        const std::string list = written(p);
        // Split would return one empty item for an empty list and byte would reject it; the test
        // makes an empty value mean no commands.
        if (!list.empty())
          for (auto item : Split(list, ',')) otp.commands.push_back(byte("command", Trim(item)));
        if (otp.commands.size() > 14) throw UsageError("more than 14 commands");
      } else if (p.name == "post-address") {
        otp.post_address = byte(p.name, written(p));
      } else if (p.name == "post-data") {
        otp.post_data = byte(p.name, written(p));
      } else if (p.name == "page") {
        const std::string where = p.number ? std::to_string(*p.number) : p.text;  // "0" is a number
        const auto parts = Split(where, ':');
        if (parts.size() < 2 || parts.size() > 3)
          throw UsageError("page " + Quote(where) + " is not BLOCK:PAGE[:COLUMN]");
        OtpArea::Page page;
        page.block = Below(parts[0], g.blocks, "OTP block");
        page.page = RequireNumber(parts[1], "OTP page");
        if (page.page >= g.pages_per_block)
          throw UsageError("OTP page " + Quote(parts[1]) + " is beyond the block");
        if (parts.size() == 3)
          page.column = Below(parts[2], g.main_words + g.spare_words, "OTP column");
        // Two sectors on one page would program it twice, and the second would fail.
        for (const OtpArea::Page& q : otp.pages)
          if (q.block == page.block && q.page == page.page)
            throw UsageError("OTP page " + Quote(where) + " is listed twice (block " +
                             std::to_string(page.block) + " page " + std::to_string(page.page) +
                             ")");
        otp.pages.push_back(page);
      } else {
        throw UsageError("unknown setting " + Quote(p.name) +
                         " (commands, post-address, post-data, page)");
      }
    } catch (const UsageError& e) {
      throw UsageError(where + e.what());
    }
  }
  if (otp.pages.empty()) throw UsageError(std::string(origin) + ": no OTP page");
  return otp;
}

OtpArea ReadOtpFile(const std::filesystem::path& path, const Geometry& g) {
  const auto bytes = ReadFileBytes(path, "OTP file", 1 << 20);
  return ParseOtpText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      path.string(), g);
}

Geometry ParseDeviceText(std::string_view text, std::string_view origin) {
  Geometry g;
  g.name = std::string(origin);
  // Every numeric field, where it goes and whether the file gave it.
  struct Field {
    const char* name;
    u32* value;
    bool given = false;
  };
  // The IDs are read at full width because the table holds u32 pointers. They are narrowed to 16
  // bits only after the bus-width check, so an oversized ID is reported, not truncated.
  u32 manufacturer = 0, device = 0;
  // The table ties names to their destinations, and its order matters at one place: fields[1] must
  // remain "image blocks" for the default below.
  Field fields[] = {
      {"blocks", &g.blocks},
      {"image blocks", &g.image_blocks},
      {"pages per block", &g.pages_per_block},
      {"main words", &g.main_words},
      {"spare words", &g.spare_words},
      {"bus width", &g.bus_width},
      {"bad blocks allowed", &g.max_bad},
      {"address style", &g.address_style},
      {"manufacturer ID", &manufacturer},
      {"device ID", &device},
      {"mark position", &g.mark_offset},
  };
  const std::string where = std::string(origin) + ": ";
  for (const Param& p : ParseParamText(text, origin)) {
    if (p.name == "name") {
      if (p.number)
        throw UsageError(where + "name " + Quote(std::to_string(*p.number)) +
                         " is a number, not a device name");
      g.name = p.text;
      continue;
    }
    Field* f = nullptr;
    for (Field& candidate : fields)
      if (p.name == candidate.name) f = &candidate;
    if (!f) {
      std::string known = "name";
      for (const Field& candidate : fields) known += std::string(", ") + candidate.name;
      throw UsageError(where + "unknown field " + Quote(p.name) + " (" + known + ")");
    }
    if (!p.number) throw UsageError(where + f->name + " " + Quote(p.text) + " is not a number");
    *f->value = *p.number;
    // Marks presence only. A field given twice is accepted, and the last value stands.
    f->given = true;
  }
  for (const Field& f : fields)
    if (!f.given && f.value != &g.image_blocks) throw UsageError(where + "no " + f.name + " given");
  // Must follow the check for missing fields, which guarantees that blocks was given.
  if (!fields[1].given) g.image_blocks = g.blocks;

  // Builds the error and leaves the throw to the caller.
  auto bad = [&](const char* field, u32 value, const std::string& why) {
    return UsageError(where + field + " " + Quote(std::to_string(value)) + " " + why);
  };
  // Bus width and address style come first because later checks depend on them: the ID limit on
  // the width, the cycle counts on the style.
  if (g.bus_width != 8 && g.bus_width != 16) throw bad("bus width", g.bus_width, "is not 8 or 16");
  if (g.address_style > 7) throw bad("address style", g.address_style, "is not 0-7");
  // The module addresses a page as block << 12 | page, and marks bad blocks on pages 0 and 1.
  if (g.pages_per_block < 2 || g.pages_per_block > 4096)
    throw bad("pages per block", g.pages_per_block, "is not 2-4096");
  if (g.blocks < 2 || g.blocks > (1u << 20)) throw bad("blocks", g.blocks, "is not 2-1048576");
  // Widened before multiplying: the largest allowed device, 1048576 blocks of 4096 pages, has 2^32
  // rows, which would wrap to 0 in 32 bits. With 2048 blocks of 64 pages there are 131072 rows,
  // too many for two row cycles (65536) but not for three.
  const u64 rows = u64{g.blocks} * g.pages_per_block;
  if (rows > (u64{1} << (8 * g.row_cycles())))
    throw bad("blocks", g.blocks,
              "of " + std::to_string(g.pages_per_block) + " pages do not fit the " +
                  std::to_string(g.row_cycles()) + " row address cycles of address style " +
                  std::to_string(g.address_style));
  if (g.image_blocks == 0 || g.image_blocks > g.blocks)
    throw bad("image blocks", g.image_blocks, "is not 1-" + std::to_string(g.blocks));
  if (g.max_bad >= g.blocks)
    throw bad("bad blocks allowed", g.max_bad,
              "leaves no good block of " + std::to_string(g.blocks));
  if (g.main_words == 0) throw bad("main words", g.main_words, "is 0");
  if (g.spare_words == 0) throw bad("spare words", g.spare_words, "is 0: no room for the mark");
  // Two column cycles address every word of the page; one addresses the halves and the spare
  // area of a small page through the read pointer commands.
  const u64 columns = u64{1} << (8 * g.column_cycles());
  if (g.column_cycles() >= 2 && g.main_words + u64{g.spare_words} > columns)
    throw bad("main words", g.main_words,
              "and the spare words do not fit the column address cycles");
  // One column cycle gives 256 columns, so up to 512 main and 256 spare words pass.
  if (g.column_cycles() == 1 && (g.main_words > 2 * columns || g.spare_words > columns))
    throw bad("main words", g.main_words,
              "are more than a small page (one column cycle) holds: at most " +
                  std::to_string(2 * columns) + " main and " + std::to_string(columns) +
                  " spare words");
  if (g.mark_offset >= g.spare_words || g.mark_offset > 0x7FFF)
    throw bad("mark position", g.mark_offset,
              "is beyond the spare area (0-" + std::to_string(g.spare_words - 1) + ")");
  const u32 id_max = g.bus_width == 16 ? 0xFFFF : 0xFF;
  if (manufacturer > id_max) throw bad("manufacturer ID", manufacturer, "does not fit the bus");
  if (device > id_max) throw bad("device ID", device, "does not fit the bus");
  g.manufacturer_id = static_cast<u16>(manufacturer);
  g.device_id = static_cast<u16>(device);
  return g;
}

Geometry ReadDeviceFile(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path, "device file", 1 << 20);
  Geometry g = ParseDeviceText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path.string());
  // A name still equal to the path means the file gave none; the file name without directory and
  // extension is used instead, so "devs/abc.txt" shows as "abc".
  if (g.name == path.string()) g.name = path.stem().string();
  return g;
}

u16 ParseFpgaVersion(std::string_view text) {
  const u32 v = RequireNumber(text, "FPGA version");
  if (v > 0xFFFF) throw UsageError("FPGA version " + Quote(text) + " does not fit 16 bits");
  return static_cast<u16>(v);
}

std::vector<u8> ReadFileBytes(const std::filesystem::path& path, std::string_view what,
                              u64 max_bytes) {
  std::error_code ec;
  // The error_code form does not throw. A path that cannot be examined counts as no directory here
  // and is reported by the open below. Directories are caught separately because some platforms
  // let a stream open one.
  if (std::filesystem::is_directory(path, ec))
    throw UsageError(std::string(what) + " " + Quote(path.string()) + " is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw UsageError("cannot open " + std::string(what) + " " + Quote(path.string()) + ": " +
                     std::strerror(errno));
  std::vector<u8> bytes;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // The size is checked before any memory is reserved, so an oversized file costs no allocation.
  // The test for size > 0 also keeps a failed tellg, which returns -1, from turning into a huge
  // unsigned number.
  if (size > 0 && static_cast<u64>(size) > max_bytes)
    throw UsageError(std::string(what) + " " + Quote(path.string()) + " is " +
                     std::to_string(static_cast<u64>(size)) + " bytes, more than the " +
                     std::to_string(max_bytes) + " bytes it may hold");
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
  }
  // One test covers both a failed seek and a read that came up short, since each leaves the stream
  // in a failed state. An empty file passes and returns no bytes.
  if (!in) throw UsageError("cannot read " + std::string(what) + " " + Quote(path.string()));
  return bytes;
}

}  // namespace nandprog
