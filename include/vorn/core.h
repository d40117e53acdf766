/* Core services of the package for other extensions: the formatting ring, the two allocator
   families, hash tables, option pairs and module records, band and number lists, small
   utilities, the progress meter and event pump, and the shared X resources. */
#ifndef VORN_CORE_H
#define VORN_CORE_H

#include <X11/Xlib.h>
#include <tcl.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

VORN_EXPORT extern const char* VORN_PACKAGE_NAME;    /* "Vorn" */
VORN_EXPORT extern const char* VORN_PACKAGE_VERSION; /* "3.4" */

/* The formatting ring: the text stays valid until about 15 KiB of later fmt output; it is cut
   at 1023 characters. Use it at once, never across console output. */
VORN_EXPORT char* fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Memory handed to Tcl, and the package's own memory; give a block back to its own family. */
VORN_EXPORT void* tclAlloc(unsigned int size);
VORN_EXPORT void* tclRealloc(void* block, unsigned int size);
VORN_EXPORT void tclFree(void* block);
VORN_EXPORT void* gmemAlloc(size_t size);
VORN_EXPORT void* gmemRealloc(void* block, size_t size);
VORN_EXPORT int gmemFree(void* block);

/* Hash tables over Tcl's, with one-word or string keys and one word of value. */
VORN_EXPORT Tcl_HashTable* createIntHashTable(void);
VORN_EXPORT Tcl_HashTable* createStrHashTable(void);
VORN_EXPORT void destroyHashTable(Tcl_HashTable* table);
VORN_EXPORT void deleteHashTable(Tcl_HashTable* table, int (*freeValue)(void* value));
VORN_EXPORT Tcl_HashEntry* createHashEntry(Tcl_HashTable* table, const void* key, int* isNew);
VORN_EXPORT Tcl_HashEntry* findHashEntry(Tcl_HashTable* table, const void* key);
VORN_EXPORT void* getHashValue(Tcl_HashEntry* entry);
VORN_EXPORT void setHashValue(Tcl_HashEntry* entry, void* value);
VORN_EXPORT void* getHashKey(Tcl_HashTable* table, Tcl_HashEntry* entry);
VORN_EXPORT Tcl_HashEntry* firstHashEntry(Tcl_HashTable* table, Tcl_HashSearch* search);
VORN_EXPORT Tcl_HashEntry* nextHashEntry(Tcl_HashSearch* search);
VORN_EXPORT Tcl_HashSearch* createSearchEntry(void);
VORN_EXPORT void freeSearchEntry(Tcl_HashSearch* search);
VORN_EXPORT int countHashEntries(Tcl_HashTable* table);
/* The keys in walking order, sorted by compare when given (qsort's rule: it receives pointers to
   the array's words); free with gmemFree. */
VORN_EXPORT void** getHashKeys(Tcl_HashTable* table, int (*compare)(const void*, const void*));
VORN_EXPORT int putToIntHashTable(Tcl_HashTable* table, const void* key, void* value);
VORN_EXPORT int stringCompare(const void* a, const void* b);
VORN_EXPORT int ulongCompare(const void* a, const void* b);

/* Option pairs: a table ends with a null name; values point into the words, never copied. */
typedef struct OptionEntry {
  const char* name;
  const char* value;
} OptionEntry;

VORN_EXPORT int parseConfig(OptionEntry* table, int argc, const char** argv);
VORN_EXPORT int getConfig(const char* path, const char* module, OptionEntry* table);
VORN_EXPORT int putConfig(const char* path, const char* module, OptionEntry* table);
VORN_EXPORT int openConfig(const char* path);
VORN_EXPORT int readConfig(int fd, const char* module, char* record);
VORN_EXPORT int updateConfig(char* record, OptionEntry* table);
/* out receives at most 255 characters and the terminator. */
VORN_EXPORT int getNameID(char* out, int argc, const char** argv);

/* Band lists (1-based in the text) and comma-separated numbers. */
VORN_EXPORT int parseBands(int nIn, int nOut, int* inBands, int* outBands, const char* text);
VORN_EXPORT int parseBandsDef(int* inBands, int* outBands, int max, const char* text);
VORN_EXPORT int parseBandDef(const char* text, int* bands, int max);
VORN_EXPORT int getNextBand(const char** cursor, int* value);
VORN_EXPORT int passFloats(const char* text, float* values, int max);
VORN_EXPORT int passLongs(const char* text, int* values, int max);

/* Tokens separated by blanks and newlines (tabs belong to a token); the text is not written.
   getNextStr leaves the cursor at the token's start and answers its length, 0 at the end; the
   number readers convert it as atoi and strtof do and move the cursor past it. */
VORN_EXPORT int getNextStr(const char** cursor);
VORN_EXPORT int getNextInt(const char** cursor, int* value);
VORN_EXPORT int getNextFloat(const char** cursor, float* value);

/* Small utilities. */
VORN_EXPORT int confirm(const char* message);
VORN_EXPORT int fileExist(const char* path);
VORN_EXPORT double freeDiskSpace(const char* path);
VORN_EXPORT int isValidInteger(const char* text);
VORN_EXPORT int isValidFloat(const char* text);
VORN_EXPORT int msbFirst(void);
VORN_EXPORT int pixelType(const unsigned char* erdasHeader);
VORN_EXPORT int stricmp(const char* a, const char* b);
VORN_EXPORT long timeStart(void);
VORN_EXPORT void timeReport(void);
VORN_EXPORT void timeUsed(void);
VORN_EXPORT int wordrv(int value);
VORN_EXPORT int dwordrv(int value);
VORN_EXPORT void memrv(void* buffer, int n);
VORN_EXPORT int fBit(unsigned char* bits, int index, int op);
VORN_EXPORT int fBits(unsigned char* bits, unsigned int first, unsigned int last, int op);

/* The progress meter, the pause and abort poll and the event pump. */
VORN_EXPORT int meterReset(void);
VORN_EXPORT int meterSet(const char* label, float fraction);
VORN_EXPORT float meterInc(void);
VORN_EXPORT int checkRimageStatus(void);
VORN_EXPORT void tclUpdate(Tcl_Interp* interp, int flags);
VORN_EXPORT void tclUpdating(Tcl_Interp* interp, int flags, int milliseconds);
VORN_EXPORT void setTimerFlag(ClientData flag);
VORN_EXPORT void doAfterIdleOrUpdate(void);
VORN_EXPORT char* translateFileName(Tcl_Interp* interp, char* out, const char* name);

/* The shared X resources of Tk's main window, captured once per process. */
VORN_EXPORT Display* gimgDisp(void);
VORN_EXPORT int gimgDepth(void);
VORN_EXPORT Colormap gimgColormap(void);
VORN_EXPORT Pixmap gimgPixmap(void);
VORN_EXPORT Pixmap setGimgPixmap(Pixmap pixmap);
VORN_EXPORT void delGimgPixmap(void);

/* The package home directory and the panic procedure given to Tcl. */
VORN_EXPORT const char* getGimgHome(Tcl_Interp* interp);
VORN_EXPORT void copyVornGlobal(Tcl_Interp* from, Tcl_Interp* to);
VORN_EXPORT void userPanic(const char* format, ...);

#ifdef __cplusplus
}
#endif

#endif
