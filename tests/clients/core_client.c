/* Another extension's view of the core services: only the exported C interface of libvorn.so.
   Parses options and band lists, formats into the ring, fills a hash table and reads the
   module records. Exits 0 when every step gave what it should. Argument: a scratch directory. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <tcl.h>

#include "vorn/core.h"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "core_client: %s\n", what);
    ++failures;
  }
}

static void options(void) {
  /* The entry with a NULL name ends the table. Values start as NULL, so an option that was not
     given can be told from one that was. */
  OptionEntry table[] = {{"-in", NULL}, {"-out", NULL}, {NULL, NULL}};
  const char* words[] = {"-out", "b.img", "-in", "a.img", "-what"};
  /* Options are matched by name, so their order among the words does not matter. -what is in no
     entry and is the single word counted as stray. */
  check(parseConfig(table, 5, words) == 1, "one stray word");
  check(table[0].value != NULL && strcmp(table[0].value, "a.img") == 0, "-in given");
  check(table[1].value != NULL && strcmp(table[1].value, "b.img") == 0, "-out given");
}

static void bands(void) {
  /* Static, because with 4-byte ints the two arrays would take 64 KB of stack. */
  static int in[8192], out[8192];
  int list[8];
  /* Bands pair up as 1 to 4, 2 to 5 and 3 to 6. The arrays count bands from 0, so the third pair
     reads 2 and 5. */
  check(parseBands(6, 6, in, out, "1-3:4-6") == 3 && in[2] == 2 && out[2] == 5, "band pairs");
  /* The range expands to 4, 3, 2. Unlike parseBands, this call keeps the numbers as written,
     without shifting them to count from 0. */
  check(parseBandDef("4-2", list, 8) == 3 && list[2] == 2, "descending range");
  check(parseBandDef("1x", list, 8) == -1, "malformed list");
}

static void ring(void) {
  const char* a = fmt("%s-%d", "a", 1);
  const char* b = fmt("%s-%d", "b", 2);
  /* Both texts are compared after the second call, which proves that it did not overwrite the
     first one. */
  check(strcmp(a, "a-1") == 0 && strcmp(b, "b-2") == 0, "two ring texts");
}

static void hashes(void) {
  Tcl_HashTable* table = createIntHashTable();
  void** keys;
  int isNew = 0;
  /* The larger key goes in first, so finding 3 ahead of 9 below shows that the keys were really
     sorted. */
  createHashEntry(table, (void*)(uintptr_t)9, &isNew);
  createHashEntry(table, (void*)(uintptr_t)3, &isNew);
  keys = getHashKeys(table, ulongCompare);
  check(countHashEntries(table) == 2 && (uintptr_t)keys[0] == 3 && (uintptr_t)keys[1] == 9, "sorted keys");
  /* The key array belongs to the caller and is released separately from the table. */
  gmemFree(keys);
  destroyHashTable(table);
}

static void records(const char* dir) {
  char path[512];
  OptionEntry put[] = {{"-k", "5"}, {NULL, NULL}};
  OptionEntry get[] = {{"-k", NULL}, {NULL, NULL}};
  snprintf(path, sizeof path, "%s/core_client.mod", dir);
  /* Clears what an earlier run may have left, so the value read back can only come from the record
     written next. */
  remove(path);
  check(putConfig(path, "client", put) == 1, "record appended");
  check(getConfig(path, "client", get) == 1 && get[0].value != NULL && strcmp(get[0].value, "5") == 0,
        "record read back");
  remove(path);
}

int main(int argc, char** argv) {
  /* Tcl wants this call before its other functions; the hash tables here are used without an
     interpreter. */
  Tcl_FindExecutable(argv[0]);
  options();
  bands();
  ring();
  hashes();
  records(argc > 1 ? argv[1] : ".");
  check(stricmp("Vorn", "VORN") == 0, "case-insensitive order");
  check(strcmp(VORN_PACKAGE_VERSION, "3.4") == 0, "version");
  return failures == 0 ? 0 : 1;
}
