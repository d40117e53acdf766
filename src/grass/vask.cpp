// Screen forms: V_ functions, evaluated as _vask procedures of the script library, and the
// storing of typed answers into the module's variables.
#include "grass/vask.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/preserve.h"
#include "grass/driver.h"
#include "vorn/core.h"
#include "vorn/grass.h"

namespace vorn::grass {

namespace {

// Builds screen forms by evaluating _vask script procedures and writes typed answers straight into
// C variables. V_ques records a variable's address, type and length in a shared list, shows its
// current value and binds key releases to a _vask.parseInput call carrying the words
// vaskParseInput expects. From there vaskPaser finds the field by id, reads _vask(id) and stores
// the converted text. The addresses are borrowed, so a variable must stay alive until the list is
// cleared. V_call runs the form and returns its answer.
struct Field {
  int id;
  void* variable;
  char type;
  int length;
};

std::vector<Field> fields;
// Not reset by V_clear, so a late key event from a cleared form finds no field instead of writing
// into a newer form's variable.
int nextId = 1;
int floatAccuracy = 0;

std::string floatText(double value) {
  const std::string format = floatAccuracy <= 0 ? "%f" : "%." + std::to_string(floatAccuracy) + "f";
  // The first pass only measures, so even a double with hundreds of digits fits; the extra byte is
  // for the null. With accuracy 2, the value 2.1 becomes "2.10".
  std::vector<char> text(static_cast<size_t>(std::snprintf(nullptr, 0, format.c_str(), value)) + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), value);
  return text.data();
}

// The type letter decides how the memory is read, so it must match the variable's real C type. An
// unknown letter gives an empty text without touching the variable.
std::string vaskValue(const void* variable, int type, int length) {
  switch (type) {
    case 'd':
      return floatText(*static_cast<const double*>(variable));
    case 'f':
      return floatText(*static_cast<const float*>(variable));
    case 'i':
      return std::to_string(*static_cast<const int*>(variable));
    case 'l':
      return std::to_string(*static_cast<const long*>(variable));
    case 's':
      // The read stops at length bytes, so a full array without a null is fine; a negative length
      // counts as 0.
      return std::string(
          static_cast<const char*>(variable),
          strnlen(static_cast<const char*>(variable), static_cast<size_t>(std::max(length, 0))));
    default:
      return {};
  }
}

// The pointer goes stale as soon as a field is added or the list is cleared.
const Field* findField(int id) {
  for (const Field& field : fields) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

// Stores a valid text; false for one the field's type refuses.
bool storeText(const Field& field, const char* text) {
  switch (field.type) {
    case 'd':
    case 'f': {
      // The check comes before the write, so a refused text leaves the variable unchanged.
      if (!isValidFloat(text)) return false;
      const double value = std::strtod(text, nullptr);
      if (field.type == 'd')
        *static_cast<double*>(field.variable) = value;
      else
        *static_cast<float*>(field.variable) = static_cast<float>(value);
      return true;
    }
    case 'i':
    case 'l': {
      if (!isValidInteger(text)) return false;
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
      // refuse a good number.
      errno = 0;
      const long value = std::strtol(text, &end, 10);
      if (end == text) return true;  // a lone sign: nothing to store yet
      // With a 64-bit long, 3000000000 is refused for 'i' but stored for 'l'.
      if (errno == ERANGE || (field.type == 'i' && (value < INT_MIN || value > INT_MAX))) return false;
      if (field.type == 'i')
        *static_cast<int*>(field.variable) = static_cast<int>(value);
      else
        *static_cast<long*>(field.variable) = value;
      return true;
    }
    case 's': {
      char* target = static_cast<char*>(field.variable);
      const size_t length = static_cast<size_t>(field.length);
      // The target needs length + 1 bytes. All are zeroed first, so the copy of at most length
      // bytes ends in a null.
      std::memset(target, 0, length + 1);
      std::memcpy(target, text, strnlen(text, length));
      return true;
    }
    default:
      return false;
  }
}

int codeOf(std::initializer_list<std::string> words) {
  // 1 equals TCL_ERROR, so a missing interpreter looks like a failed script.
  if (grassInterp() == nullptr) return 1;
  return evalWords(words);
}

}  // namespace

bool vaskPaser(Tcl_Interp* interp, const char* idText, const char* type, const char* lengthText) {
  const int id = static_cast<int>(std::atol(idText));
  const Field* field = findField(id);
  // The parsed number is printed again to form the element name, so "07" reads _vask(7).
  const char* text = Tcl_GetVar2(interp, "_vask", std::to_string(id).c_str(), TCL_GLOBAL_ONLY);
  if (field == nullptr || text == nullptr) {
    printError("invalid vask id: %d\n", id);
    return false;
  }
  // Type and length must agree with the registration before anything is written through the
  // field's pointer. Just the first letter of the type is compared.
  const bool matches = type[0] == field->type && std::atol(lengthText) == field->length;
  if (!matches || !storeText(*field, text)) {
    printError("vask error - id: %d type: %s value: %s\n", id, type, text);
    return false;
  }
  return true;
}

int vaskParseInput(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 4) {
    print("Usage %s id type len\n", argv[0]);
    Tcl_ResetResult(interp);
    return TCL_ERROR;
  }
  const bool stored = vaskPaser(interp, argv[1], argv[2], argv[3]);
  // Success and failure both leave an empty result; the caller learns the outcome from the code
  // alone.
  Tcl_ResetResult(interp);
  return stored ? TCL_OK : TCL_ERROR;
}

int vaskTest() {
  int number = 0;
  float decimal = 2.1F;
  char text[12] = {};
  V_clear();
  V_line(5, "Enter an Integer");
  V_line(7, "Enter a Decimal");
  V_line(9, "Enter a character string");
  V_ques(&number, 'i', 5, 30, 5);
  V_ques(&decimal, 'f', 7, 30, 5);
  // Length 11 leaves the last of the 12 bytes for the null.
  V_ques(&text, 's', 9, 30, 11);
  V_intrpt_ok();
  // V_call stores no variables itself; they are written by the key bindings that V_ques set.
  const int accepted = V_call();
  // The variables end here: their fields must not outlive them.
  fields.clear();
  if (accepted == 0) return 0;
  print("%d %f %s\n", number, static_cast<double>(decimal), text);
  return 1;
}

}  // namespace vorn::grass

using namespace vorn::grass;

extern "C" {

VORN_EXPORT int V_clear(void) {
  fields.clear();
  return codeOf({"_vask.clear"});
}

VORN_EXPORT int V_line(int row, const char* text) {
  return codeOf({"_vask.line", std::to_string(row), text == nullptr ? "" : text});
}

VORN_EXPORT int V_const(void* variable, int type, int row, int column, int length) {
  // The value is turned into text once and no field is recorded, so nothing is ever written back.
  return codeOf({"_vask.const", vaskValue(variable, type, length), std::string(1, static_cast<char>(type)),
                 std::to_string(row), std::to_string(column), std::to_string(length)});
}

VORN_EXPORT int V_ques(void* variable, int type, int row, int column, int length) {
  Tcl_Interp* interp = grassInterp();
  if (interp == nullptr || variable == nullptr) return 0;
  // The field is recorded before the script runs and stays recorded if the script fails. The
  // return value is 0 in either case.
  const Field field{nextId++, variable, static_cast<char>(type), length};
  fields.push_back(field);
  const std::string id = std::to_string(field.id), kind(1, field.type), size = std::to_string(length);
  const vorn::Preserved holdInterp(interp);
  if (evalWords({"_vask.ques", id, vaskValue(variable, type, length), kind, std::to_string(row),
                 std::to_string(column), size}) == TCL_OK) {
    // Copied now, because the bind below replaces the interpreter's result.
    const std::string path = Tcl_GetStringResult(interp);
    Tcl_Obj* call = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(call);
    for (const std::string& word : {std::string("_vask.parseInput"), id, kind, size}) {
      Tcl_ListObjAppendElement(nullptr, call, Tcl_NewStringObj(word.c_str(), -1));
    }
    // For id 3, type 'i' and length 5 this is "+catch {_vask.parseInput 3 i 5}". The plus keeps
    // bindings the entry already has, and catch keeps a half-typed value from raising a script
    // error on each key.
    const std::string script = "+catch {" + std::string(Tcl_GetString(call)) + "}";
    Tcl_DecrRefCount(call);
    evalWords({"bind", path, "<KeyRelease>", script});
  }
  Tcl_ResetResult(interp);
  return 0;
}

// Affects values shown from now on, not how answers are stored, and survives V_clear.
VORN_EXPORT int V_float_accuracy(int n) {
  floatAccuracy = n;
  return 0;
}

VORN_EXPORT int V_call(void) {
  Tcl_Interp* interp = grassInterp();
  if (interp == nullptr) return 0;
  const vorn::Preserved holdInterp(interp);
  evalWords({"_vask.call"});
  const char* value = Tcl_GetVar2(interp, "_vask", "return", TCL_GLOBAL_ONLY);
  // The script's own code is ignored: an unset or non-numeric _vask(return) counts as 0, not
  // accepted.
  const int answer = value == nullptr ? 0 : static_cast<int>(std::atol(value));
  Tcl_ResetResult(interp);
  return answer;
}

VORN_EXPORT int V_intrpt_ok(void) {
  return codeOf({"_vask.intrpt_ok"});
}

VORN_EXPORT int V_intrpt_msg(const char* message) {
  // A null message sends the command without an argument, which differs from sending an empty one.
  if (message == nullptr) return codeOf({"_vask.intrp_msg"});
  return codeOf({"_vask.intrp_msg", message});
}

}  // extern "C"
