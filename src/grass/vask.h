// Screen forms: the fields registered by V_ques and the storing of a field's typed text.
#pragma once

#include <tcl.h>

namespace vorn::grass {

// Stores the text of _vask(id) into the field's variable; false after its message.
bool vaskPaser(Tcl_Interp* interp, const char* id, const char* type, const char* length);

// The three-field test form: 1 when accepted (the values printed), 0 otherwise.
int vaskTest();

int vaskParseInput(ClientData, Tcl_Interp* interp, int argc, const char** argv);

}  // namespace vorn::grass
