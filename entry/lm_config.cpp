// The load-module configuration block and the algorithm signature block.
//
// Both are data objects in sections of their own, read by the loader and the host from the
// module file. Their bytes are computed at compile time.
#include <array>
#include <string_view>

#include "entry/lm_entry.h"

#ifndef NANDALG_SIGNATURE
#define NANDALG_SIGNATURE "0000000000000000000000000000000000000000000000000000000000000000"
#endif

namespace {

constexpr std::string_view kConfigText =
    "OSE_LM_IDENTITY=4827705A\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=4827705A\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";
// The size goes into the block at offset 8, and the text fills bytes 68 to 337 of it, so an edit
// to any entry has to update this count too.
static_assert(kConfigText.size() == 270);

// Shifts fix the byte order whatever the host's own is: 270, or 0x10E, is stored as 00 00 01 0E.
template <std::size_t N>
constexpr void put_be32(std::array<u8, N>& a, std::size_t off, u32 v) {
  a[off] = static_cast<u8>(v >> 24);
  a[off + 1] = static_cast<u8>(v >> 16);
  a[off + 2] = static_cast<u8>(v >> 8);
  a[off + 3] = static_cast<u8>(v);
}

// No terminator is written; text ends at the zeros the array already holds. During constant
// evaluation an index past N is a compile error, so text that outgrows its block stops the build.
template <std::size_t N>
constexpr void put_text(std::array<u8, N>& a, std::size_t off, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) a[off + i] = static_cast<u8>(s[i]);
}

constexpr std::array<u8, kLmConfigurationSize> make_configuration() {
  std::array<u8, kLmConfigurationSize> a{};
  put_be32(a, 0, 0x2BAD4ADAu);
  put_be32(a, 4, 0x00001000u);
  put_be32(a, 8, static_cast<u32>(kConfigText.size()));
  // Offset 20, the block's own load address, is filled by relocation on the controller; a
  // host build leaves it 0.
  put_text(a, 36, "OSE load module");
  put_text(a, 68, kConfigText);
  return a;
}

// "Mar  9 2019" and "02:22:06" -> "March 9 2019 02:22:06".
struct BuildDate {
  // The longest result, such as "September 30 2019 02:22:06", takes 26 characters.
  char text[40]{};
  std::size_t size = 0;
  constexpr void add(std::string_view s) {
    for (char c : s) text[size++] = c;
  }
};

constexpr BuildDate make_build_date(std::string_view date, std::string_view time) {
  constexpr std::string_view months[] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
  constexpr std::string_view abbrev = "JanFebMarAprMayJunJulAugSepOctNovDec";
  BuildDate d;
  // The index steps through the abbreviations three characters at a time: "Mar" matches at offset
  // 6, so m is 2. With no match m ends at 12 and the abbreviation itself is used.
  std::size_t m = 0;
  while (m < 12 && abbrev.substr(m * 3, 3) != date.substr(0, 3)) ++m;
  d.add(m < 12 ? months[m] : date.substr(0, 3));
  d.add(" ");
  // __DATE__ pads a one-digit day with a space at index 4, so "Mar  9 2019" gives "9" and "Mar 19
  // 2019" gives "19".
  d.add(date[4] == ' ' ? date.substr(5, 1) : date.substr(4, 2));
  d.add(" ");
  d.add(date.substr(7, 4));
  d.add(" ");
  d.add(time);
  return d;
}

constexpr bool is_signature(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}
static_assert(is_signature(NANDALG_SIGNATURE),
              "NANDALG_SIGNATURE must be 64 upper-case hexadecimal digits");

#if defined(__clang__)
// Clang defines __GNUC__ as well, so its test has to come first.
constexpr std::string_view kCompiler = "Clang " __clang_version__;
#elif defined(__GNUC__)
constexpr std::string_view kCompiler = "GNU C++ " __VERSION__;
#else
constexpr std::string_view kCompiler = "C++";
#endif

constexpr std::array<u8, kAlgoSignatureSize> make_signature() {
  std::array<u8, kAlgoSignatureSize> a{};
  put_text(a, 0, "Quillmark Corporation Algorithm");
  constexpr BuildDate date = make_build_date(__DATE__, __TIME__);
  // The title ends at byte 30 and zeros fill the gap up to here. From here each piece follows the
  // last, so the position of the signature digits shifts with the lengths of the compiler string
  // and the date.
  std::size_t p = 40;
  auto add = [&](std::string_view s) {
    put_text(a, p, s);
    p += s.size();
  };
  add("OS=OSE 4.3.1\n");
  add("Compiler=");
  add(kCompiler);
  add("\nBuilddate=");
  add(std::string_view(date.text, date.size));
  add("\nEncryption=1\nSignature=");
  add(NANDALG_SIGNATURE);
  return a;
}

}  // namespace

// No code here refers to the array; the used attribute makes the compiler emit it all the same.
__attribute__((section(".lm_configuration"), used)) constexpr std::array<u8, kLmConfigurationSize>
    lm_configuration = make_configuration();

__attribute__((section(".algo_signature"), used)) constexpr std::array<u8, kAlgoSignatureSize>
    algo_signature = make_signature();
