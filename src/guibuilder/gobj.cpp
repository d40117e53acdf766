// Graphic object records for extensions: a shape of points, or a text at one point.
#include <cstddef>
#include <cstring>

#include "core/console.h"
#include "vorn/comb.h"
#include "vorn/core.h"

namespace {

constexpr int kTextType = 4;

size_t pointBytes(int count) {
  return offsetof(GraphicObject, points) + sizeof(short[2]) * static_cast<size_t>(count > 0 ? count : 0);
}

}  // namespace

extern "C" {

VORN_EXPORT GraphicObject* gobjCreate(int type, int count) {
  if (count < 0) count = 0;
  const size_t bytes = pointBytes(count);
  auto* object = static_cast<GraphicObject*>(gmemAlloc(bytes));
  if (object == nullptr) {
    vorn::printError("gmemAlloc Error in gobjCreate\n");
    return nullptr;
  }
  std::memset(object, 0, bytes);
  object->type = type;
  object->count = count;
  return object;
}

VORN_EXPORT GraphicObject* gobjText(int x, int y, const char* text) {
  const char* t = text != nullptr ? text : "";
  const size_t head = pointBytes(1);
  const size_t length = std::strlen(t);
  auto* object = static_cast<GraphicObject*>(gmemAlloc(head + length + 1));
  if (object == nullptr) {
    vorn::printError("gmemAlloc Error in gobjText\n");
    return nullptr;
  }
  std::memset(object, 0, head);
  object->type = kTextType;
  object->count = 1;
  object->points[0][0] = static_cast<short>(x);
  object->points[0][1] = static_cast<short>(y);
  object->text = reinterpret_cast<char*>(object) + head;
  std::memcpy(object->text, t, length + 1);
  return object;
}

VORN_EXPORT void gobjDelete(GraphicObject* object) {
  if (object != nullptr) gmemFree(object);
}

}  // extern "C"
