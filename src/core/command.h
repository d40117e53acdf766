// The Tcl boundary: command procedures may throw, the wrapper turns what they throw into
// TCL_ERROR with the message as result, so no exception crosses a frame of Tcl or Tk.
#pragma once

#include <tcl.h>

#include <span>
#include <string>
#include <string_view>

#include "core/boundary.h"

namespace vorn {

// Runs body(); what it throws becomes TCL_ERROR with the failure's message as result (a failed
// allocation "Memory allocation error").
template <class Body>
int guard(Tcl_Interp* interp, Body&& body) noexcept {
  return cBoundary(TCL_ERROR, body, [&](const Caught& caught) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(caught.message, -1));
  });
}

// The argv-style procedure of a command, with the exception wrapper around Fn.
using ArgvProc = int (*)(ClientData, Tcl_Interp*, int, const char**);
template <ArgvProc Fn>
int guardedProc(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  return guard(interp, [&] { return Fn(data, interp, argc, argv); });
}

// One row of a subcommand table. A word selects the first row, in table order, whose name
// starts with the word's first letter, is at least minLength long in the word, and has the word
// as its prefix; so abbreviations work and an ambiguous one selects the earlier row.
template <class Handler>
struct Subcommand {
  const char* name;
  int minLength;
  Handler handler;
};

inline bool matchesSubcommand(const char* name, int minLength, std::string_view word) {
  const std::string_view full(name);
  return !word.empty() && word[0] == full[0] && static_cast<int>(word.size()) >= minLength &&
         full.starts_with(word);
}

template <class Handler>
const Subcommand<Handler>* findSubcommand(std::span<const Subcommand<Handler>> table, std::string_view word) {
  for (const auto& row : table) {
    if (matchesSubcommand(row.name, row.minLength, word)) return &row;
  }
  return nullptr;
}

// Sets the interpreter result to text.
inline void setResult(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

// Appends text to the interpreter result.
inline void appendResult(Tcl_Interp* interp, std::string_view text) {
  Tcl_Obj* result = Tcl_GetObjResult(interp);
  if (Tcl_IsShared(result)) {
    result = Tcl_DuplicateObj(result);
    Tcl_SetObjResult(interp, result);
  }
  Tcl_AppendToObj(result, text.data(), static_cast<int>(text.size()));
}

// Appends text as one list element of the result.
inline void appendResultElement(Tcl_Interp* interp, std::string_view text) {
  Tcl_Obj* result = Tcl_GetObjResult(interp);
  if (Tcl_IsShared(result)) {
    result = Tcl_DuplicateObj(result);
    Tcl_SetObjResult(interp, result);
  }
  Tcl_ListObjAppendElement(interp, result, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

}  // namespace vorn
