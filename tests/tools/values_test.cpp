// The job runner's parsers of outside input: what they accept, and that everything else is a
// usage error naming the offending value, never a crash.
#include "tools/nandprog/values.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/nandprog/geometry.h"

namespace {

using nandprog::Fault;
using nandprog::Op;
using nandprog::UsageError;

// The static is built on the first call and then shared, so the limits the parsers check against
// and the sizes the tests expect come from the same geometry.
const nandprog::Geometry& Device() {
  static const nandprog::Geometry g = nandprog::DeviceGeometry();
  return g;
}

TEST(ValuesTest, AcceptsWhatTheOptionsDescribe) {
  // A leading 0x or 0X selects hex, with digits in either case. 4294967295 is 2^32 - 1, the
  // largest value a u32 holds.
  EXPECT_EQ(nandprog::ParseNumber("17"), 17u);
  EXPECT_EQ(nandprog::ParseNumber("0xF116"), 0xF116u);
  EXPECT_EQ(nandprog::ParseNumber("0XffFFffFF"), 0xFFFFFFFFu);
  EXPECT_EQ(nandprog::ParseNumber("4294967295"), 0xFFFFFFFFu);
  // The whole text has to be a number: "1a" does not come back as 1, and an empty text is not 0.
  // The nullopt lets a caller tell a missing number from a real zero.
  EXPECT_EQ(nandprog::ParseNumber("1a"), std::nullopt);
  EXPECT_EQ(nandprog::ParseNumber(""), std::nullopt);

  // The list comes back in ascending order whatever order it was typed in; a repeated socket is an
  // error, as "1,1" shows in the table of bad values.
  EXPECT_EQ(nandprog::ParseSockets("3,1"), (std::vector<u32>{1, 3}));
  // The number before the colon is the socket, the rest are its blocks. A range includes both
  // ends, so 200-203 gives four blocks, and 2047 is the last block of a device with 2048.
  const auto [socket, blocks] = nandprog::ParseBadBlocks("2:5,17,200-203,2047", Device());
  EXPECT_EQ(socket, 2u);
  EXPECT_EQ(blocks, (std::set<u32>{5, 17, 200, 201, 202, 203, 2047}));
  const auto random = nandprog::ParseRandomBad("20:7", Device());
  EXPECT_EQ(random.count, 20u);
  EXPECT_EQ(random.seed, 7u);
  // Unlike sockets, operations keep their order and their repeats, so a job can program twice in a
  // row.
  EXPECT_EQ(nandprog::ParseOps("read,program,program"),
            (std::vector<Op>{Op::Read, Op::Program, Op::Program}));
  EXPECT_EQ(nandprog::ParseFpgaVersion("0xF112"), 0xF112);

  // Fields that a kind of fault does not use are expected to be 0, so the whole Fault can be
  // compared for each kind.
  struct FaultCase {
    const char* text;
    Fault::Kind kind;
    u32 socket, block, page, value;
  };
  // Several rows sit on a limit: block 2047 and page 63 are the last of their range, and 4096 is
  // the largest bit count taken, since 4097 is refused further down. An ID byte of 0x00 is a real
  // value, not a missing one.
  const FaultCase faults[] = {
      {"program:2:17:3", Fault::Kind::Program, 2, 17, 3, 0},
      {"erase:4:2047", Fault::Kind::Erase, 4, 2047, 0, 0},
      {"flip:1:9:63:4096", Fault::Kind::Flip, 1, 9, 63, 4096},
      {"busy:3", Fault::Kind::Busy, 3, 0, 0, 0},
      {"id:3:0x00", Fault::Kind::Id, 3, 0, 0, 0},
      {"id:1:0xDA", Fault::Kind::Id, 1, 0, 0, 0xDA},
      {"empty:2", Fault::Kind::Empty, 2, 0, 0, 0},
      {"wp:4", Fault::Kind::WriteProtect, 4, 0, 0, 0},
  };
  for (const auto& c : faults) {
    // Names the text under test in a failure, as the checks below are the same lines for each row.
    SCOPED_TRACE(c.text);
    const Fault f = nandprog::ParseFault(c.text, Device());
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.socket, c.socket);
    EXPECT_EQ(f.block, c.block);
    EXPECT_EQ(f.page, c.page);
    EXPECT_EQ(f.value, c.value);
  }
}

TEST(ValuesTest, ParametersAreNumbersOrTexts) {
  // Comment and blank lines give no entry, and spaces before a name and the carriage return at a
  // line's end are dropped. A line is split at its first '=', so "Scheme name=boot area=0..3"
  // keeps the second '=' in its text. A value that is not an unsigned number stays a text with no
  // number, which is why -1 is expected as "-1".
  const auto p = nandprog::ParseParamText(
      "# the device's settings\n"
      "\n"
      "SFSPCFY: reserved1 = 0x8000\n"
      "  Bad block handling type=1\r\n"
      "Scheme name=boot area=0..3\n"
      "Empty=\n"
      "Negative=-1\n",
      "test");
  const std::vector<nandprog::Param> expected = {
      {"SFSPCFY: reserved1", 0x8000, ""},
      {"Bad block handling type", 1, ""},
      {"Scheme name", std::nullopt, "boot area=0..3"},
      {"Empty", std::nullopt, ""},
      {"Negative", std::nullopt, "-1"},
  };
  EXPECT_EQ(p, expected);
}

// A device description with one line of the built-in device's changed ("name=value"), added,
// or removed ("-name").
std::string DeviceText(const std::string& change) {
  // These lines have to describe the built-in device: the test below compares them with Device()
  // when nothing is changed.
  std::vector<std::string> lines = {
      "blocks=2048",    "pages per block=64",    "main words=4096", "spare words=256",
      "bus width=8",    "bad blocks allowed=40", "address style=6", "manufacturer ID=0x98",
      "device ID=0xAC", "mark position=0"};
  const bool remove = !change.empty() && change[0] == '-';
  // The name ends at the first '='. "bus width=12" gives "bus width"; "-device ID" has no '=', so
  // the length runs past the end and substr stops at the end of the text, giving "device ID".
  const std::string name = change.substr(remove ? 1 : 0, change.find('=') - (remove ? 1 : 0));
  std::string text;
  bool replaced = false;
  for (const auto& l : lines) {
    // The '=' is part of the match, so a name that is just the beginning of a field's name does
    // not replace that field.
    if (!name.empty() && l.rfind(name + "=", 0) == 0) {
      if (!remove) text += change + "\n";
      replaced = true;
    } else {
      text += l + "\n";
    }
  }
  // A change that matches no line goes at the end. A change of several lines is looked up by its
  // first name alone, so "name=Tiny\nblocks=64" is appended whole and the description then holds
  // blocks twice. An empty change adds just a blank line.
  if (!replaced && !remove) text += change + "\n";
  return text;
}

TEST(ValuesTest, DeviceDescriptionBuildsTheDevice) {
  EXPECT_TRUE(nandprog::ParseDeviceText(DeviceText(""), "dev").same_device(Device()));
  // The base text still says blocks=2048 and bus width=8 further up, so this also checks that the
  // later line of a field wins.
  const nandprog::Geometry g = nandprog::ParseDeviceText(
      DeviceText("name=Tiny\nblocks=64\nimage blocks=60\nbus width=16\nmark position=3"), "dev");
  EXPECT_EQ(g.name, "Tiny");
  EXPECT_EQ(g.blocks, 64u);
  EXPECT_EQ(g.image_blocks, 60u);
  EXPECT_EQ(g.bus_width, 16u);
  // Words are given in bus words, so a 16-bit bus doubles the bytes: 2 * (4096 + 256) = 8704.
  EXPECT_EQ(g.page_bytes(), 2 * (4096u + 256u));
  EXPECT_EQ(g.mark_offset, 3u);
  // The base text has no name line, so nothing is removed here; the device takes its name from the
  // label passed as the second argument.
  EXPECT_EQ(nandprog::ParseDeviceText(DeviceText("-name"), "dev").name, "dev");
}

// Every bad value is a UsageError whose message names the value, on one line of readable
// length.
TEST(ValuesTest, BadValuesAreUsageErrorsNamingThem) {
  const nandprog::Geometry& g = Device();
  using Parse = std::function<void(const std::string&)>;
  // The wrappers give parsers with different parameters and results one type, so that one table
  // can hold cases for each of them. The table keeps pointers to these locals, so they have to be
  // declared before it and outlive it.
  const Parse sockets = [](const std::string& t) { nandprog::ParseSockets(t); };
  const Parse bad = [&](const std::string& t) { nandprog::ParseBadBlocks(t, g); };
  const Parse random = [&](const std::string& t) { nandprog::ParseRandomBad(t, g); };
  const Parse fault = [&](const std::string& t) { nandprog::ParseFault(t, g); };
  const Parse ops = [](const std::string& t) { nandprog::ParseOps(t); };
  const Parse param = [](const std::string& t) { nandprog::ParseParam(t); };
  const Parse fpga = [](const std::string& t) { nandprog::ParseFpgaVersion(t); };
  const Parse otp = [&](const std::string& t) { nandprog::ParseOtpText(t, "otp", g); };
  // The text of a device case is a change to a valid description, so the error can come from
  // nothing but that change.
  const Parse device = [](const std::string& t) { nandprog::ParseDeviceText(DeviceText(t), "d"); };
  // A megabyte with no '=' in it, which ParseParam has to refuse without repeating it in full. Its
  // message is expected to show 52 bytes from the start, "..." and 24 from the end; as the bytes
  // are all alike, the table can build both parts from the start.
  const std::string huge(1 << 20, 'y');
  struct Case {
    const Parse* parse;
    std::string text;
    std::string named;  // what the message must contain
  };
  // Many rows are one step past a limit: block 2048 of 2048, page 64 of 64, and OTP column 4352 of
  // a page with 4096 + 256 words. Address style 2 fails because 2048 * 64 = 131072 pages, while
  // two row address bytes reach 65536. The quotes in the expected text matter: they show that
  // exactly the bad item is named, '' for the empty one in "1,,2".
  const Case cases[] = {
      {&sockets, "5", "'5'"},
      {&sockets, "0", "'0'"},
      {&sockets, "1,,2", "''"},
      {&sockets, "1,1", "'1'"},
      {&sockets, "one", "'one'"},
      {&bad, "2:2048", "'2048'"},
      {&bad, "5:1", "'5'"},
      {&bad, "2", "'2'"},
      {&bad, "2:", "''"},
      {&bad, "2:9-3", "'9-3'"},
      {&bad, "2:1-", "''"},
      {&bad, "2:99999999999", "'99999999999'"},
      {&random, "2048", "'2048'"},
      {&random, "3:x", "'x'"},
      {&random, "1:2:3", "'1:2:3'"},
      {&fault, "melt:1", "'melt'"},
      {&fault, "program:2:17", "program:S:BLOCK:PAGE"},
      {&fault, "program:2:2048:0", "'2048'"},
      {&fault, "program:2:17:64", "'64'"},
      {&fault, "program:9:17:3", "'9'"},
      {&fault, "flip:1:2:3:0", "'0'"},
      {&fault, "flip:1:2:3:4097", "'4097'"},
      {&fault, "id:3:0x100", "'0x100'"},
      {&fault, "busy:3:1", "busy:S"},
      {&fault, "", "''"},
      {&ops, "id,format", "'format'"},
      {&ops, "", "''"},
      {&ops, "ID", "'ID'"},
      {&param, "novalue", "'novalue'"},
      {&param, "=5", "'=5'"},
      {&param, "Verify Level=0x100000000", "'Verify Level'"},
      {&fpga, "0x10000", "'0x10000'"},
      {&otp, "commands=0x29\n", "no OTP page"},
      {&otp, "page=0:2\nmode=fast\n", "'mode'"},
      {&otp, "page=2048:0\n", "'2048'"},
      {&otp, "page=0:64\n", "'64'"},
      {&otp, "page=0:1:4352\n", "'4352'"},
      {&otp, "page=0\n", "'0'"},
      {&otp, "page=0:1\ncommands=0x29,0x100\n", "'0x100'"},
      {&otp, "page=0:1\npost-address=0x130\n", "'0x130'"},
      {&otp, "page=0:1\ncommands=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n", "more than 14"},
      {&otp, "page=0:1\npost-data=fast\n", "'fast'"},
      {&fpga, "fast", "'fast'"},
      {&fault, "wp:3:1", "wp:S"},
      {&fault, "wp:9", "'9'"},
      {&otp, "page=0:1\npage=0:1:16\n", "OTP page '0:1:16' is listed twice"},
      {&param, huge, "'" + huge.substr(0, 52) + "..." + huge.substr(0, 24) + "' (1048576 bytes)"},
      {&param, "\x01\x7F\xFF", "'\\x01\\x7F\\xFF'"},
      {&device, "bus width=12", "d: bus width '12' is not 8 or 16"},
      {&device, "-device ID", "d: no device ID given"},
      {&device, "colour=blue", "unknown field 'colour'"},
      {&device, "blocks=many", "blocks 'many' is not a number"},
      {&device, "address style=8", "address style '8'"},
      {&device, "pages per block=1", "pages per block '1'"},
      {&device, "pages per block=8192", "pages per block '8192'"},
      {&device, "address style=2", "blocks '2048' of 64 pages do not fit the 2 row address"},
      {&device, "mark position=256", "mark position '256' is beyond the spare area"},
      {&device, "device ID=0x100", "device ID '256' does not fit"},
      {&device, "bad blocks allowed=2048", "bad blocks allowed '2048'"},
      {&device, "image blocks=4096", "image blocks '4096'"},
      {&device, "spare words=0", "spare words '0'"},
      {&device, "main words=70000", "main words '70000'"},
      {&device, "address style=1", "main words '4096' are more than a small page"},
  };
  for (const auto& c : cases) {
    // The cut keeps the megabyte case from filling the test output.
    SCOPED_TRACE(c.text.substr(0, 60));
    try {
      (*c.parse)(c.text);
      // Reached when the parser returns normally. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      // The limit holds for the megabyte value too, so a message has to shorten what it quotes.
      EXPECT_LT(std::string(e.what()).size(), 300u);
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(ValuesTest, OtpDescriptionListsItsPages) {
  const auto otp = nandprog::ParseOtpText(
      "# MT-style OTP area\ncommands=0x29, 0x17\npost-address=0x30\npost-data=16\n"
      "page=0:2\npage=1:3:0x10\n",
      "otp", Device());
  // The space after the comma in "0x29, 0x17" is not part of the number.
  EXPECT_EQ(otp.commands, (std::vector<u8>{0x29, 0x17}));
  EXPECT_EQ(otp.post_address, 0x30);
  EXPECT_EQ(otp.post_data, 0x10);
  EXPECT_EQ(otp.pages, (std::vector<nandprog::OtpArea::Page>{{0, 2, 0}, {1, 3, 16}}));
  // The second page counts from its column to its end, so the sum is 4352 + (4352 - 16) = 8688
  // bytes.
  EXPECT_EQ(otp.Bytes(Device()), 2 * Device().page_bytes() - 16);
  // A description needs a page but no commands: an empty list is accepted, and the two post fields
  // stay unset when they are not given.
  const auto bare = nandprog::ParseOtpText("page=0:0\ncommands=\n", "otp", Device());
  EXPECT_TRUE(bare.commands.empty());
  EXPECT_FALSE(bare.post_address || bare.post_data);
}

TEST(ValuesTest, ParameterFileErrorsNameTheFileAndLine) {
  // The process ID keeps test runs at the same time out of each other's directory.
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("nandprog_values_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "job.params";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is read.
  std::ofstream(file) << "# ok\nVerify Level=10\nno value here\n";
  try {
    nandprog::ReadParamFile(file);
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string() + ":3"), std::string::npos) << e.what();
  }
  EXPECT_THROW(nandprog::ReadParamFile(dir / "missing.params"), UsageError);
  // A directory can be given by mistake as well, and has to be refused like a missing file instead
  // of being read as an empty one.
  EXPECT_THROW(nandprog::ReadParamFile(dir), UsageError);
  std::filesystem::remove_all(dir);
}

// The sample image is what a real image for good blocks looks like: data everywhere but the
// factory mark bytes, which are 0xFF in every page.
TEST(ValuesTest, SampleImageKeepsMarkBytesErased) {
  const nandprog::Geometry& g = Device();
  const auto a = nandprog::SampleImage(g, 2, 5);
  // Stops the test on a wrong size, since the loop below indexes the image by page without a check
  // of its own.
  ASSERT_EQ(a.size(), 2 * g.block_bytes());
  // The last argument is the seed: the same one repeats the image, another one changes it.
  EXPECT_EQ(a, nandprog::SampleImage(g, 2, 5));
  EXPECT_NE(a, nandprog::SampleImage(g, 2, 6));
  std::size_t ff_in_main = 0;
  for (std::size_t page = 0; page < 2 * g.pages_per_block; ++page) {
    const u8* p = &a[page * g.page_bytes()];
    // The built-in device has an 8-bit bus, where a word is one byte, so mark_offset can be added
    // to a byte index as it is.
    EXPECT_EQ(p[g.main_bytes() + g.mark_offset], 0xFF) << "page " << page;
    for (u32 i = 0; i < g.main_bytes(); ++i) ff_in_main += p[i] == 0xFF;
  }
  // Evenly spread bytes hold 0xFF once in 256, about 2048 times in these 2 * 64 * 4096 main bytes.
  // The bound of one in 128, 4096 here, leaves room for chance but fails an image that is largely
  // erased.
  EXPECT_LT(ff_in_main, 2 * g.pages_per_block * g.main_bytes() / 128);
}

}  // namespace
