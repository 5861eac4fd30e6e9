/*
 * Turns one fuzz input into a parser call and judges the value that comes back. RunInputs takes a
 * parser index, then a geometry, then the text, in that order, and hands the last two to one
 * wrapper. Each wrapper calls a nandprog parser and checks its result, returning an empty string
 * for a pass or a description of the first broken rule.
 */
#include "fuzz/inputs_fuzz.h"

#include <exception>
#include <functional>
#include <string_view>

#include "fuzz/byte_reader.h"
#include "tools/nandprog/values.h"

namespace fuzz {

namespace {

using nandprog::Geometry;

// The built-in device, or one of other sizes: the parsers check blocks, pages, columns and
// bus values against it.
Geometry ReadDevice(ByteReader& in) {
  static const Geometry kBuiltIn = nandprog::DeviceGeometry();
  Geometry g = kBuiltIn;
  const u8 shape = in.U8();
  if (shape & 1) return g;
  g.blocks = 1 + in.U16() % 8192;
  // The remainder is taken before the shift, so a block has 1 to 256 pages: shape 0x0A gives 5 % 9
  // = 5, hence 32. Bits 6 and 7 also feed this value, besides choosing page size and bus width.
  g.pages_per_block = 1u << (shape >> 1) % 9;
  g.bus_width = (shape & 0x80) ? 16 : 8;
  g.main_words = (shape & 0x40 ? 4096u : 512u) / g.word_bytes();
  g.spare_words = (shape & 0x40 ? 224u : 16u) / g.word_bytes();
  return g;
}

std::string Check(bool ok, const std::string& what) { return ok ? std::string() : what; }

std::string CheckParam(const nandprog::Param& p) {
  // Must come first: front() and back() below are undefined on an empty name.
  if (p.name.empty()) return "a parameter without a name";
  const char* blanks = " \t\r\n";
  if (std::string_view(blanks).find(p.name.front()) != std::string_view::npos ||
      std::string_view(blanks).find(p.name.back()) != std::string_view::npos)
    return "parameter name '" + p.name + "' keeps surrounding blanks";
  if (p.number && !p.text.empty()) return "parameter '" + p.name + "' is a number and a text";
  return {};
}

std::string ParamFile(std::string_view text, const Geometry&) {
  for (const nandprog::Param& p : nandprog::ParseParamText(text, "fuzz.params"))
    if (std::string bad = CheckParam(p); !bad.empty()) return bad;
  return {};
}

std::string ParamOption(std::string_view text, const Geometry&) {
  return CheckParam(nandprog::ParseParam(text));
}

std::string BadOption(std::string_view text, const Geometry& g) {
  const auto [socket, blocks] = nandprog::ParseBadBlocks(text, g);
  if (socket < 1 || socket > 4) return "--bad gave socket " + std::to_string(socket);
  for (u32 b : blocks)
    if (b >= g.blocks) return "--bad gave block " + std::to_string(b) + " beyond the device";
  return {};
}

std::string FaultOption(std::string_view text, const Geometry& g) {
  using Kind = nandprog::Fault::Kind;
  const nandprog::Fault f = nandprog::ParseFault(text, g);
  if (f.socket < 1 || f.socket > 4) return "--fault gave socket " + std::to_string(f.socket);
  // The other kinds name no block or page, so those fields are left unchecked for them.
  const bool blocked = f.kind == Kind::Program || f.kind == Kind::Flip || f.kind == Kind::Erase;
  if (blocked && f.block >= g.blocks) return "--fault gave a block beyond the device";
  if ((f.kind == Kind::Program || f.kind == Kind::Flip) && f.page >= g.pages_per_block)
    return "--fault gave a page beyond the block";
  if (f.kind == Kind::Flip && (f.value < 1 || f.value > g.main_bytes()))
    return "--fault gave " + std::to_string(f.value) + " bit errors";
  if (f.kind == Kind::Id && f.value > (g.bus_width == 16 ? 0xFFFFu : 0xFFu))
    return "--fault gave a device ID wider than the bus";
  return Check(f.text == text, "--fault does not keep its text");
}

// Columns count bus words across main and spare: with 512 + 16 words the last valid column is 527.
std::string OtpOption(std::string_view text, const Geometry& g) {
  const nandprog::OtpArea otp = nandprog::ParseOtpText(text, "fuzz.otp", g);
  if (otp.pages.empty()) return "--otp gave no page";
  if (otp.commands.size() > 14) return "--otp gave more than 14 commands";
  for (const auto& p : otp.pages)
    if (p.block >= g.blocks || p.page >= g.pages_per_block ||
        p.column >= g.main_words + g.spare_words)
      return "--otp gave a page outside the device";
  return {};
}

using Parser = std::string (*)(std::string_view, const Geometry&);
// The order is part of the input format: first byte 7 picks entry 7 % 5 = 2, BadOption. Adding or
// moving an entry changes which parser a saved input reaches.
constexpr Parser kParsers[] = {ParamFile, ParamOption, BadOption, FaultOption, OtpOption};

}  // namespace

std::string RunInputs(const u8* data, std::size_t size) {
  ByteReader in(data, size);
  const Parser parse = kParsers[in.U8() % (sizeof kParsers / sizeof kParsers[0])];
  const Geometry g = ReadDevice(in);
  // The view below points into this vector, so it has to live until the parser returns.
  const std::vector<u8> rest = in.Rest();
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  try {
    return parse(text, g);
  } catch (const nandprog::UsageError&) {
    // Rejecting malformed text is a correct outcome, so it counts as a pass.
    return {};
  } catch (const std::exception& e) {
    return std::string("exception other than a usage error: ") + e.what();
  }
}

}  // namespace fuzz
