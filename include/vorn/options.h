/* The Tk custom option types of the rimage and gimg option tables, for extensions whose own
   option tables take type names, palette layouts, band combinations or file names. Parse
   procedures store at the offset of the record; print procedures answer a string of the Tcl
   allocator. */
#ifndef VORN_OPTIONS_H
#define VORN_OPTIONS_H

#include <tcl.h>
#include <tk.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An id-valued option: the word used in messages and the two directions of its name list. */
typedef struct IdOption {
  const char* word;
  int (*nameToId)(const char* name); /* negative for a name not in the list */
  const char* (*idToName)(int id);
} IdOption;

VORN_EXPORT extern IdOption mapID, imgID, pixelID, funcID, rangeID;
VORN_EXPORT extern Tk_CustomOption MAPID, IMGID, PIXELID, FUNCID, RANGEID, PALETTE, COMB, FILEPARSE;

VORN_EXPORT int ParseID(ClientData idOption, Tcl_Interp* interp, Tk_Window window, const char* value,
                        char* record, int offset);
VORN_EXPORT const char* GetIDStr(ClientData idOption, Tk_Window window, char* record, int offset,
                                 Tcl_FreeProc** freeProc);
VORN_EXPORT int parseFuncID(const char* name);
VORN_EXPORT const char* strFuncID(int id);
VORN_EXPORT int parseRangeID(const char* name);
VORN_EXPORT const char* strRangeID(int id);

VORN_EXPORT int ParsePalette(ClientData words, Tcl_Interp* interp, Tk_Window window, const char* value,
                             char* record, int offset);
VORN_EXPORT const char* ParsePalettePrint(ClientData words, Tk_Window window, char* record, int offset,
                                          Tcl_FreeProc** freeProc);
VORN_EXPORT int ParseComb(ClientData words, Tcl_Interp* interp, Tk_Window window, const char* value,
                          char* record, int offset);
VORN_EXPORT const char* ParseCombPrint(ClientData words, Tk_Window window, char* record, int offset,
                                       Tcl_FreeProc** freeProc);
VORN_EXPORT int ParseCaseID(ClientData words, Tcl_Interp* interp, Tk_Window window, const char* value,
                            char* record, int offset);
VORN_EXPORT const char* ParseIDPrint(ClientData words, Tk_Window window, char* record, int offset,
                                     Tcl_FreeProc** freeProc);
VORN_EXPORT int ParseFileName(ClientData words, Tcl_Interp* interp, Tk_Window window, const char* value,
                              char* record, int offset);
VORN_EXPORT const char* ParseFileNamePrint(ClientData words, Tk_Window window, char* record, int offset,
                                           Tcl_FreeProc** freeProc);
VORN_EXPORT int openFile(Tcl_Interp* interp, const char* name, int* fd);

#ifdef __cplusplus
}
#endif

#endif
