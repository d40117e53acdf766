// The two allocator families and the hash tables over Tcl's.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vorn/core.h"

namespace {

// The header comes from malloc while Tcl allocates the buckets and entries behind it, so
// destroyHashTable has to give back both. A refused header gives null.
Tcl_HashTable* createTable(int keyType) {
  auto* table = static_cast<Tcl_HashTable*>(std::malloc(sizeof(Tcl_HashTable)));
  if (table != nullptr) Tcl_InitHashTable(table, keyType);
  return table;
}

}  // namespace

extern "C" {

// Tcl_Alloc panics when memory is refused, where gmemAlloc answers null. Blocks of the two
// families must not be mixed: what comes from here goes back through tclFree.
VORN_EXPORT void* tclAlloc(unsigned int size) {
  return Tcl_Alloc(size);
}
VORN_EXPORT void* tclRealloc(void* block, unsigned int size) {
  return Tcl_Realloc(static_cast<char*>(block), size);
}
VORN_EXPORT void tclFree(void* block) {
  Tcl_Free(static_cast<char*>(block));
}
VORN_EXPORT void* gmemAlloc(size_t size) {
  return std::malloc(size);
}
VORN_EXPORT void* gmemRealloc(void* block, size_t size) {
  return std::realloc(block, size);
}
// Null is allowed. The constant 0 gives it the signature deleteHashTable expects of freeValue, so
// it can be passed there for values that came from malloc.
VORN_EXPORT int gmemFree(void* block) {
  std::free(block);
  return 0;
}

// The key is the pointer's own value: nothing behind it is read or copied, so two equal strings at
// different addresses are two keys.
VORN_EXPORT Tcl_HashTable* createIntHashTable(void) {
  return createTable(TCL_ONE_WORD_KEYS);
}
// Tcl copies each key string into its entry, so the caller's string need not outlive the call.
VORN_EXPORT Tcl_HashTable* createStrHashTable(void) {
  return createTable(TCL_STRING_KEYS);
}

VORN_EXPORT void destroyHashTable(Tcl_HashTable* table) {
  if (table == nullptr) return;
  // Tcl still reads the header while it frees the entries, so the header goes last. The stored
  // values are left alone.
  Tcl_DeleteHashTable(table);
  std::free(table);
}

VORN_EXPORT void deleteHashTable(Tcl_HashTable* table, int (*freeValue)(void*)) {
  if (table == nullptr) return;
  if (freeValue != nullptr) {
    Tcl_HashSearch search;
    for (Tcl_HashEntry* entry = Tcl_FirstHashEntry(table, &search); entry != nullptr;
         entry = Tcl_NextHashEntry(&search)) {
      // Runs while the entry still exists, and its result is ignored. It must not add or delete
      // entries, which would upset the search.
      freeValue(Tcl_GetHashValue(entry));
    }
  }
  destroyHashTable(table);
}

VORN_EXPORT Tcl_HashEntry* createHashEntry(Tcl_HashTable* table, const void* key, int* isNew) {
  int created = 0;
  // Tcl writes the flag through its pointer unconditionally, hence the local, as isNew may be
  // null. A key already present keeps its value.
  Tcl_HashEntry* entry = Tcl_CreateHashEntry(table, static_cast<const char*>(key), &created);
  if (isNew != nullptr) *isNew = created;
  return entry;
}

VORN_EXPORT Tcl_HashEntry* findHashEntry(Tcl_HashTable* table, const void* key) {
  return Tcl_FindHashEntry(table, static_cast<const char*>(key));
}

VORN_EXPORT void* getHashValue(Tcl_HashEntry* entry) {
  return Tcl_GetHashValue(entry);
}
VORN_EXPORT void setHashValue(Tcl_HashEntry* entry, void* value) {
  Tcl_SetHashValue(entry, value);
}
VORN_EXPORT void* getHashKey(Tcl_HashTable* table, Tcl_HashEntry* entry) {
  return Tcl_GetHashKey(table, entry);
}

VORN_EXPORT Tcl_HashEntry* firstHashEntry(Tcl_HashTable* table, Tcl_HashSearch* search) {
  return Tcl_FirstHashEntry(table, search);
}
VORN_EXPORT Tcl_HashEntry* nextHashEntry(Tcl_HashSearch* search) {
  return Tcl_NextHashEntry(search);
}

VORN_EXPORT Tcl_HashSearch* createSearchEntry(void) {
  return static_cast<Tcl_HashSearch*>(std::calloc(1, sizeof(Tcl_HashSearch)));
}
VORN_EXPORT void freeSearchEntry(Tcl_HashSearch* search) {
  std::free(search);
}

VORN_EXPORT int countHashEntries(Tcl_HashTable* table) {
  return table->numEntries;
}

// The caller frees the array but not the keys: string keys still point into the table's entries
// and die with them. No null ends the array; its length is countHashEntries.
VORN_EXPORT void** getHashKeys(Tcl_HashTable* table, int (*compare)(const void*, const void*)) {
  const int n = table->numEntries;
  // An empty table still asks for one slot, because malloc(0) may answer null, which would look
  // like a failure.
  auto** keys = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(n > 0 ? n : 1)));
  if (keys == nullptr) return nullptr;
  Tcl_HashSearch search;
  int i = 0;
  for (Tcl_HashEntry* entry = Tcl_FirstHashEntry(table, &search); entry != nullptr && i < n;
       entry = Tcl_NextHashEntry(&search)) {
    keys[i++] = Tcl_GetHashKey(table, entry);
  }
  if (compare != nullptr && i > 1) std::qsort(keys, static_cast<size_t>(i), sizeof(void*), compare);
  return keys;
}

// The table takes over value: a later put for the same key frees it, so it must come from malloc
// or be null. Returns 1 for a new key, 0 for a replaced value.
VORN_EXPORT int putToIntHashTable(Tcl_HashTable* table, const void* key, void* value) {
  int created = 0;
  Tcl_HashEntry* entry = Tcl_CreateHashEntry(table, static_cast<const char*>(key), &created);
  if (!created) std::free(Tcl_GetHashValue(entry));
  Tcl_SetHashValue(entry, value);
  return created;
}

VORN_EXPORT int stringCompare(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Takes the addresses of key slots, as qsort passes them, and compares the low 32 bits unsigned.
// Comparing avoids the wrap of a difference: 1 - 2 would give 4294967295.
VORN_EXPORT int ulongCompare(const void* a, const void* b) {
  const auto x = static_cast<uint32_t>(*static_cast<const uintptr_t*>(a));
  const auto y = static_cast<uint32_t>(*static_cast<const uintptr_t*>(b));
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // extern "C"
