/*
 * Checks the shared text ring behind fmt and the C wrappers around Tcl hash tables. Each fmt call
 * puts its text at the current ring offset and moves on, so ring tests set the offset first. The
 * table tests cover replacement, sorted keys, walks and who frees what.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ring.h"
#include "vorn/core.h"

namespace vorn {
namespace {

TEST(FormatRing, ConsecutiveTextsStayIntact) {
  setRingOffset(0);
  const char* a = fmt("first %d", 1);
  const char* b = fmt("second %s", "two");
  EXPECT_STREQ(a, "first 1");
  EXPECT_STREQ(b, "second two");
}

TEST(FormatRing, WrapsAfterTheRestartOffset) {
  setRingOffset(kRingRestart);
  const char* at = fmt("x");
  // "x" and its terminating zero take two bytes.
  EXPECT_EQ(ringOffset(), kRingRestart + 2);
  const char* wrapped = fmt("y");
  // The first text began at kRingRestart, so at - kRingRestart is the start of the ring, and that
  // is where the second text must lie.
  EXPECT_EQ(wrapped + 2, at - kRingRestart + 2);  // the text after starts at 0
  EXPECT_EQ(ringOffset(), 2u);
}

TEST(FormatRing, LongTextsAreCutAtTheRingsEnd) {
  setRingOffset(kRingRestart);
  const std::string text(2000, 'a');
  // The 2000 characters are cut to 1023, which with the zero fill 1024 bytes.
  EXPECT_EQ(std::strlen(fmt("%s", text.c_str())), 1023u);
}

TEST(HashTables, IntKeysReplaceAndSort) {
  Tcl_HashTable* table = createIntHashTable();
  ASSERT_NE(table, nullptr);
  for (const uintptr_t key : {7u, 2u, 9u}) {
    // The integer key travels as a pointer value and is not dereferenced. The answer is 1 for a
    // new key and 0 for one already present, so the second put of key 2 leaves the count at 3.
    EXPECT_EQ(putToIntHashTable(table, reinterpret_cast<void*>(key), std::malloc(4)), 1);
  }
  EXPECT_EQ(putToIntHashTable(table, reinterpret_cast<void*>(uintptr_t{2}), std::malloc(4)), 0);
  EXPECT_EQ(countHashEntries(table), 3);
  void** keys = getHashKeys(table, ulongCompare);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(keys[0]), 2u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(keys[1]), 7u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(keys[2]), 9u);
  // The key array belongs to the caller, apart from the table.
  gmemFree(keys);
  deleteHashTable(table, gmemFree);  // frees the values; the sanitizer build checks it
}

TEST(HashTables, StringKeysAndWalks) {
  Tcl_HashTable* table = createStrHashTable();
  int isNew = 0;
  Tcl_HashEntry* entry = createHashEntry(table, "alpha", &isNew);
  EXPECT_EQ(isNew, 1);
  // The value is a number stored as a pointer, so this table is destroyed below without a function
  // to free its values.
  setHashValue(entry, reinterpret_cast<void*>(uintptr_t{5}));
  createHashEntry(table, "alpha", &isNew);
  EXPECT_EQ(isNew, 0);
  createHashEntry(table, "beta", &isNew);
  Tcl_HashEntry* found = findHashEntry(table, "alpha");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(getHashValue(found)), 5u);
  EXPECT_STREQ(static_cast<const char*>(getHashKey(table, found)), "alpha");
  EXPECT_EQ(findHashEntry(table, "gamma"), nullptr);
  Tcl_HashSearch* search = createSearchEntry();
  int walked = 0;
  // The search record carries the position from one step to the next. The order of a hash walk is
  // not fixed, so the entries are just counted.
  for (Tcl_HashEntry* e = firstHashEntry(table, search); e != nullptr; e = nextHashEntry(search)) ++walked;
  EXPECT_EQ(walked, 2);
  freeSearchEntry(search);
  Tcl_HashTable* empty = createIntHashTable();
  void** none = getHashKeys(empty, nullptr);  // an empty table gives an empty array
  EXPECT_NE(none, nullptr);
  gmemFree(none);
  destroyHashTable(empty);
  destroyHashTable(table);
}

}  // namespace
}  // namespace vorn
