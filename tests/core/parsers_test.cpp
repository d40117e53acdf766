/*
 * Checks the core library's text and byte helpers by calling them on short literals: options, band
 * lists, tokens, numbers, bit strings and the configuration file. Most cases need no set-up, while
 * the ConfigFile fixture gives each of its tests an empty temporary file. There a table filled by
 * parseConfig is completed by getConfig from the stored record. The order of calls within a test
 * often counts, because cursors, bit arrays and files carry their state on to the next line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/bands.h"
#include "core/file.h"
#include "core/options.h"
#include "core/utility.h"
#include "vorn/core.h"

namespace vorn {
namespace {

TEST(ParseConfig, PairsFindTheirEntriesAndStrayWordsCount) {
  // The entries start as "stale" to show that parsing clears old values: -out is the last word,
  // has no value after it and ends as null.
  OptionEntry table[] = {{"-in", "stale"}, {"-out", "stale"}, {nullptr, nullptr}};
  const char* words[] = {"-in", "a", "-x", "b", "-out"};
  EXPECT_EQ(parseConfig(table, 5, words), 2);
  EXPECT_STREQ(table[0].value, "a");
  EXPECT_EQ(table[1].value, nullptr);
}

TEST(ParseConfig, ARepeatedOptionFillsTheNextEntryOfThatName) {
  OptionEntry table[] = {{"-b", nullptr}, {"-b", nullptr}, {nullptr, nullptr}};
  // The third pair finds no free entry: it adds one to the result, not two, and leaves the "2"
  // alone.
  const char* words[] = {"-b", "1", "-b", "2", "-b", "3"};
  EXPECT_EQ(parseConfig(table, 6, words), 1);
  EXPECT_STREQ(table[0].value, "1");
  EXPECT_STREQ(table[1].value, "2");
}

TEST(ParseOptions, SpanFaceMatchesTheCName) {
  OptionEntry rows[] = {{"-in", nullptr}, {"-out", nullptr}};
  const char* words[] = {"-out", "o", "-in", "i"};
  EXPECT_EQ(parseOptions(rows, words), 0);
  EXPECT_STREQ(optionValue(rows, "-in"), "i");
  EXPECT_STREQ(optionValue(rows, "-out"), "o");
  EXPECT_EQ(optionValue(rows, "-none"), nullptr);
}

std::vector<int> bandDef(const char* text, int max = 16) {
  std::vector<int> bands(static_cast<size_t>(max));
  const int n = parseBandDef(text, bands.data(), max);
  // A refused text becomes the list {-1}, so that a failure can be compared in the same way as a
  // result.
  if (n < 0) return {-1};
  bands.resize(static_cast<size_t>(n));
  return bands;
}

TEST(ParseBandDef, ListsAndRanges) {
  EXPECT_EQ(bandDef("4-2"), (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(bandDef("1,3-5,7"), (std::vector<int>{1, 3, 4, 5, 7}));
  EXPECT_EQ(bandDef("1,2,"), (std::vector<int>{1, 2, 2}));  // a trailing comma repeats the last band
  EXPECT_EQ(bandDef("1x"), (std::vector<int>{-1}));
  EXPECT_EQ(bandDef("2-2"), (std::vector<int>{-1}));  // equal ends run until the list is full
  EXPECT_EQ(bandDef("2147483647-99999999999"), (std::vector<int>{-1}));  // also at the largest band
  EXPECT_EQ(bandDef("1-3", 3), (std::vector<int>{-1}));  // a range needs one place beyond its end
  EXPECT_EQ(bandDef("1,2,3", 2), (std::vector<int>{-1}));
}

TEST(ParseBandDef, LeavesItsTextAlone) {
  const std::string text = "1-3:4-6";
  int in[8], out[8];
  // Bands come out as written, counted from one; parseBands, tested next, stores them one lower.
  EXPECT_EQ(parseBandsDef(in, out, 8, text.c_str()), 3);
  EXPECT_EQ(text, "1-3:4-6");
  EXPECT_EQ(out[2], 6);
  EXPECT_EQ(parseBandsDef(in, out, 8, "1-3:4"), 0);  // lists of different lengths
}

TEST(ParseBands, PairsAreStoredZeroBased) {
  // parseBands is given no capacity, so the arrays are made kMaxBandPairs long.
  std::vector<int> in(kMaxBandPairs), out(kMaxBandPairs);
  ASSERT_EQ(parseBands(8, 8, in.data(), out.data(), "1-3:4-6"), 3);
  EXPECT_EQ(in[0], 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(in[2], 2);
  EXPECT_EQ(out[2], 5);
  ASSERT_EQ(parseBands(8, 8, in.data(), out.data(), "3"), 1);
  EXPECT_EQ(in[0], 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(parseBands(4, 8, in.data(), out.data(), "5"), 0);
  EXPECT_EQ(parseBands(4, 8, in.data(), out.data(), "0"), 0);
  EXPECT_EQ(parseBands(8, 8, in.data(), out.data(), "1;2 3,4"), 4);
  EXPECT_EQ(parseBands(8, 8, in.data(), out.data(), "1:x"), 0);
  // A null text pairs bands by position, here 3 pairs for 3 and 5 bands.
  EXPECT_EQ(parseBands(3, 5, in.data(), out.data(), nullptr), 3);
  EXPECT_EQ(out[2], 2);
}

TEST(GetNextBand, StopsAtSeparators) {
  const char* text = "12-3";
  const char* cursor = text;
  int value = 0;
  EXPECT_EQ(getNextBand(&cursor, &value), '-');
  EXPECT_EQ(value, 12);
  EXPECT_EQ(getNextBand(&cursor, &value), 0);
  EXPECT_EQ(value, 3);
  cursor = "x";
  value = 7;
  // The end of the text gave 0 above as well, so the return value alone does not tell the two
  // cases apart.
  EXPECT_EQ(getNextBand(&cursor, &value), 0);  // no digits: nothing moves
  EXPECT_EQ(value, 7);
}

TEST(Tokens, BlanksAndNewlinesSeparateTabsDoNot) {
  const std::string text = "  BIL\n 12 \t3.5 x";
  const char* cursor = text.c_str();
  EXPECT_EQ(getNextStr(&cursor), 3);
  EXPECT_EQ(std::string(cursor, 3), "BIL");
  // getNextStr leaves the cursor on the token's first character, so the caller steps over it; the
  // number readers step over theirs themselves.
  cursor += 3;
  int number = 0;
  EXPECT_EQ(getNextInt(&cursor, &number), 2);
  EXPECT_EQ(number, 12);
  float real = 0;
  EXPECT_EQ(getNextFloat(&cursor, &real), 4);  // the tab belongs to the token
  EXPECT_FLOAT_EQ(real, 3.5f);
  EXPECT_EQ(getNextInt(&cursor, &number), 1);
  EXPECT_EQ(number, 0);  // no digits
  EXPECT_EQ(getNextInt(&cursor, &number), 0);
  EXPECT_EQ(text, "  BIL\n 12 \t3.5 x");
}

TEST(PassNumbers, CountsEveryItemAndStoresUpToMax) {
  float values[2] = {};
  EXPECT_EQ(passFloats("1.5,-2,3e2", values, 2), 3);
  EXPECT_FLOAT_EQ(values[1], -2.0f);
  int longs[3] = {};
  EXPECT_EQ(passLongs("7,8,9", longs, 3), 3);
  EXPECT_EQ(longs[2], 9);
  EXPECT_EQ(passLongs(nullptr, longs, 3), 0);
}

TEST(Validation, IntegersAndFloats) {
  // Valid does not mean that there is a number: the empty text and a lone "-" pass. One leading
  // blank is allowed, two are not.
  const struct {
    const char* text;
    int valid;
  } cases[] = {{"-12", 1}, {"12  ", 1}, {"1 2", 0}, {" 12", 1}, {"  12", 0},
               {"1-2", 0}, {"", 1},     {"-", 1},   {"+5", 1},  {"5a", 0}};
  for (const auto& c : cases) EXPECT_EQ(isValidInteger(c.text), c.valid) << '"' << c.text << '"';
  EXPECT_EQ(isValidFloat(" 1.5e3"), 1);
  EXPECT_EQ(isValidFloat("1.5 "), 0);
  EXPECT_EQ(isValidFloat(""), 1);
}

TEST(Utilities, RoundingComparisonAndByteOrder) {
  EXPECT_EQ(roundHalfAway(2.5), 3);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(-0.4), 0);
  // Values out of range stop at the largest int and NaN gives 0; a plain cast of either is
  // undefined.
  EXPECT_EQ(roundHalfAway(1e300), 2147483647);
  EXPECT_EQ(roundHalfAway(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(stricmp("abc", "ABC"), 0);
  EXPECT_LT(stricmp("abc", "abd"), 0);
  EXPECT_EQ(stricmp(nullptr, nullptr), 0);
  EXPECT_EQ(stricmp(nullptr, "a"), -1);
  EXPECT_EQ(stricmp("a", nullptr), 1);
  EXPECT_EQ(wordrv(0x12345678), 0x7856);
  EXPECT_EQ(static_cast<unsigned>(dwordrv(0x12345678)), 0x78563412u);
  EXPECT_EQ(msbFirst(), 0);
  unsigned char bytes[] = {1, 2, 3};
  memrv(bytes, 3);
  EXPECT_EQ(bytes[0], 3);
}

TEST(BitStrings, SetFindAndCount) {
  // The last argument of fBits selects the operation: 1 sets the run, 5 finds the first set bit, 6
  // the first clear one, 7 counts, 2 tests whether all are set. Bits count from the lowest of each
  // byte, so setting 3 to 10 gives 0xf8 and 0x07, eight bits.
  unsigned char bits[4] = {};
  EXPECT_EQ(fBits(bits, 3, 10, 5), 11);  // no set bit: last + 1
  EXPECT_EQ(fBits(bits, 3, 10, 1), 1);
  EXPECT_EQ(bits[0], 0xf8);
  EXPECT_EQ(bits[1], 0x07);
  EXPECT_EQ(fBits(bits, 0, 15, 7), 8);
  EXPECT_EQ(fBits(bits, 0, 15, 5), 3);
  EXPECT_EQ(fBits(bits, 3, 15, 6), 11);
  EXPECT_EQ(fBits(bits, 3, 10, 2), 4);  // all set: the mask of bit 10
  EXPECT_EQ(fBits(bits, 3, 11, 2), 0);
  EXPECT_EQ(fBit(bits, 3, -1), 1);
  EXPECT_EQ(fBit(bits, 3, 4), 0);  // toggled clear
  EXPECT_EQ(fBit(bits, 3, 3), 8);
}

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp writes the chosen name over the X's, so the text must be a writable array.
    char name[] = "/tmp/vorn-config-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = name;
  }
  void TearDown() override { std::remove(path_.c_str()); }
  int64_t size() const {
    UniqueFd fd(::open(path_.c_str(), O_RDONLY));
    return fileSize(fd.get());
  }
  std::string path_;
};

TEST_F(ConfigFile, RecordsAreRewrittenOrAppended) {
  OptionEntry table[] = {{"-in", "a.img"}, {"-n", "3"}, {nullptr, nullptr}};
  // A record takes 256 bytes. The result is 1 when a record is appended and 0 when the module's
  // record is rewritten in place, as the sizes confirm.
  EXPECT_EQ(putConfig(path_.c_str(), "gconv", table), 1);
  EXPECT_EQ(size(), 256);
  table[1].value = "4";
  EXPECT_EQ(putConfig(path_.c_str(), "gconv", table), 0);
  EXPECT_EQ(size(), 256);
  EXPECT_EQ(putConfig(path_.c_str(), "a-module-name-longer-than-16", table), 1);
  EXPECT_EQ(size(), 512);

  OptionEntry read[] = {{"-in", nullptr}, {"-n", nullptr}, {nullptr, nullptr}};
  const char* words[] = {"-in", "given.img"};
  // Parsing must come first: it clears the values it does not find, and getConfig then fills the
  // entry left null.
  parseConfig(read, 2, words);
  EXPECT_EQ(getConfig(path_.c_str(), "gconv", read), 1);
  EXPECT_STREQ(read[0].value, "given.img");  // the command line wins
  EXPECT_STREQ(read[1].value, "4");
  EXPECT_EQ(getConfig(path_.c_str(), "nothing", read), 0);
  OptionEntry narrow[] = {{"-n", nullptr}, {nullptr, nullptr}};
  EXPECT_EQ(getConfig(path_.c_str(), "gconv", narrow), -1);  // -in has no entry
}

TEST_F(ConfigFile, OldPairsOutsideTheTableStayAndLongTextsAreRefused) {
  OptionEntry first[] = {{"-a", "1"}, {"-b", "2"}, {nullptr, nullptr}};
  ASSERT_EQ(putConfig(path_.c_str(), "m", first), 1);
  // A rewrite merges: -a is not named here and keeps its stored value, -b is named with null and
  // goes, -c is new.
  OptionEntry second[] = {{"-b", nullptr}, {"-c", "3"}, {nullptr, nullptr}};
  ASSERT_EQ(putConfig(path_.c_str(), "m", second), 0);
  OptionEntry all[] = {{"-a", nullptr}, {"-b", nullptr}, {"-c", nullptr}, {nullptr, nullptr}};
  EXPECT_EQ(getConfig(path_.c_str(), "m", all), 1);
  EXPECT_STREQ(all[0].value, "1");
  EXPECT_EQ(all[1].value, nullptr);  // named by the table without a value: dropped
  EXPECT_STREQ(all[2].value, "3");
  const std::string longValue(240, 'x');
  OptionEntry tooLong[] = {{"-a", longValue.c_str()}, {nullptr, nullptr}};
  EXPECT_EQ(putConfig(path_.c_str(), "m", tooLong), -1);
}

TEST(GetNameID, LastPartAndSecondWord) {
  char out[512];
  const char* args[] = {"/usr/bin/rimage", "gconv"};
  EXPECT_EQ(getNameID(out, 2, args), 2);
  EXPECT_STREQ(out, "rimage gconv");
  // The result is the number of words used; a second word that starts with a dash is left out.
  const char* dashed[] = {"rimage", "-in"};
  EXPECT_EQ(getNameID(out, 2, dashed), 1);
  EXPECT_STREQ(out, "rimage");
  // The name never outgrows a 256-byte buffer, however long the words.
  const std::string longWord(400, 'w');
  const char* long_[] = {longWord.c_str(), longWord.c_str()};
  // The fill holds no zero byte, so strlen finds 255 only if getNameID ends the text itself.
  // Uncut, both words and the blank would take 801 characters.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(getNameID(out, 2, long_), 2);
  EXPECT_EQ(std::strlen(out), 255u);
}

}  // namespace
}  // namespace vorn
