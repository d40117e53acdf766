/* Core services of the package for other extensions: the formatting ring, the two allocator
   families, hash tables, option pairs and module records, band and number lists, small
   utilities, the progress meter and event pump, and the shared X resources. */
#ifndef VORN_CORE_H
#define VORN_CORE_H

#include <X11/Xlib.h>
#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const char* VORN_PACKAGE_NAME;    /* "Vorn" */
extern const char* VORN_PACKAGE_VERSION; /* "3.4" */

/* The formatting ring: the text stays valid until about 15 KiB of later fmt output; it is cut
   at 1023 characters. Use it at once, never across console output. */
char* fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Memory handed to Tcl, and the package's own memory; give a block back to its own family. */
void* tclAlloc(unsigned int size);
void* tclRealloc(void* block, unsigned int size);
void tclFree(void* block);
void* gmemAlloc(size_t size);
void* gmemRealloc(void* block, size_t size);
int gmemFree(void* block);

/* Hash tables over Tcl's, with one-word or string keys and one word of value. */
Tcl_HashTable* createIntHashTable(void);
Tcl_HashTable* createStrHashTable(void);
void destroyHashTable(Tcl_HashTable* table);
void deleteHashTable(Tcl_HashTable* table, int (*freeValue)(void* value));
Tcl_HashEntry* createHashEntry(Tcl_HashTable* table, const void* key, int* isNew);
Tcl_HashEntry* findHashEntry(Tcl_HashTable* table, const void* key);
void* getHashValue(Tcl_HashEntry* entry);
void setHashValue(Tcl_HashEntry* entry, void* value);
void* getHashKey(Tcl_HashTable* table, Tcl_HashEntry* entry);
Tcl_HashEntry* firstHashEntry(Tcl_HashTable* table, Tcl_HashSearch* search);
Tcl_HashEntry* nextHashEntry(Tcl_HashSearch* search);
Tcl_HashSearch* createSearchEntry(void);
void freeSearchEntry(Tcl_HashSearch* search);
int countHashEntries(Tcl_HashTable* table);
/* The keys in walking order, sorted by compare when given (qsort's rule: it receives pointers to
   the array's words); free with gmemFree. */
void** getHashKeys(Tcl_HashTable* table, int (*compare)(const void*, const void*));
int putToIntHashTable(Tcl_HashTable* table, const void* key, void* value);
int stringCompare(const void* a, const void* b);
int ulongCompare(const void* a, const void* b);

/* Option pairs: a table ends with a null name; values point into the words, never copied. */
typedef struct OptionEntry {
  const char* name;
  const char* value;
} OptionEntry;

int parseConfig(OptionEntry* table, int argc, const char** argv);
int getConfig(const char* path, const char* module, OptionEntry* table);
int putConfig(const char* path, const char* module, OptionEntry* table);
int openConfig(const char* path);
int readConfig(int fd, const char* module, char* record);
int updateConfig(char* record, OptionEntry* table);
/* out receives at most 255 characters and the terminator. */
int getNameID(char* out, int argc, const char** argv);

/* Band lists (1-based in the text) and comma-separated numbers. */
int parseBands(int nIn, int nOut, int* inBands, int* outBands, const char* text);
int parseBandsDef(int* inBands, int* outBands, int max, const char* text);
int parseBandDef(const char* text, int* bands, int max);
int getNextBand(const char** cursor, int* value);
int passFloats(const char* text, float* values, int max);
int passLongs(const char* text, int* values, int max);

/* Tokens separated by blanks and newlines (tabs belong to a token); the text is not written.
   getNextStr leaves the cursor at the token's start and answers its length, 0 at the end; the
   number readers convert it as atoi and strtof do and move the cursor past it. */
int getNextStr(const char** cursor);
int getNextInt(const char** cursor, int* value);
int getNextFloat(const char** cursor, float* value);

/* Small utilities. */
int confirm(const char* message);
int fileExist(const char* path);
double freeDiskSpace(const char* path);
int isValidInteger(const char* text);
int isValidFloat(const char* text);
int msbFirst(void);
int pixelType(const unsigned char* erdasHeader);
int stricmp(const char* a, const char* b);
long timeStart(void);
void timeReport(void);
void timeUsed(void);
int wordrv(int value);
int dwordrv(int value);
void memrv(void* buffer, int n);
int fBit(unsigned char* bits, int index, int op);
int fBits(unsigned char* bits, unsigned int first, unsigned int last, int op);

/* The progress meter, the pause and abort poll and the event pump. */
int meterReset(void);
int meterSet(const char* label, float fraction);
float meterInc(void);
int checkRimageStatus(void);
void tclUpdate(Tcl_Interp* interp, int flags);
void tclUpdating(Tcl_Interp* interp, int flags, int milliseconds);
void setTimerFlag(ClientData flag);
void doAfterIdleOrUpdate(void);
char* translateFileName(Tcl_Interp* interp, char* out, const char* name);

/* The shared X resources of Tk's main window, captured once per process. */
Display* gimgDisp(void);
int gimgDepth(void);
Colormap gimgColormap(void);
Pixmap gimgPixmap(void);
Pixmap setGimgPixmap(Pixmap pixmap);
void delGimgPixmap(void);

/* The package home directory and the panic procedure given to Tcl. */
const char* getGimgHome(Tcl_Interp* interp);
void copyVornGlobal(Tcl_Interp* from, Tcl_Interp* to);
void userPanic(const char* format, ...);

#ifdef __cplusplus
}
#endif

#endif
