// The probe chain that recognises a file: probes registered by other extensions (front and back
// lists), the built-in probes in the package's order, and the last probe of all.
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "core/console.h"
#include "store/cache.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

struct BuiltinProbe {
  const char* name;
  Probe probe;
};

std::vector<BuiltinProbe>& builtinProbes() {
  static std::vector<BuiltinProbe> probes;
  return probes;
}

Probe lastProbe = nullptr;
ImgType* frontList = nullptr;
ImgType* backList = nullptr;
std::jmp_buf* activeReturn = nullptr;  // the return point of the registered probe now running

// Calls a registered probe from a frame that owns nothing, so imageTypeInitAbort may jump here.
int callRegistered(ImgProbe probe, int fd, const char* path, ImageHead* head, void** data) {
  std::jmp_buf here;
  std::jmp_buf* outer = activeReturn;
  activeReturn = &here;
  int result = -1;
  if (setjmp(here) == 0) result = probe(fd, path, head, data);
  activeReturn = outer;
  return result;
}

int runRegistered(const ImgType* list, int fd, const char* path, ImageHead* head, FormatData* data) {
  for (const ImgType* entry = list; entry != nullptr; entry = entry->next) {
    void* state = nullptr;
    const int result = callRegistered(entry->probe, fd, path, head, &state);
    if (result != 0) {
      *data = {state, state != nullptr ? std::free : nullptr};
      return result < 0 ? -1 : result;
    }
    std::free(state);
  }
  return 0;
}

int runBuiltin(Probe probe, int fd, const char* path, ImageHead* head, FormatData* data) {
  FormatData state;
  int result = -1;
  try {
    result = probe(fd, path, head, &state);
  } catch (const std::exception& failure) {
    printError("%s", failure.what());
    result = -1;
  }
  if (result != 0) {
    *data = state;
    return result < 0 ? -1 : result;
  }
  if (state.destroy != nullptr) state.destroy(state.data);
  return 0;
}

}  // namespace

void addBuiltinProbe(const char* name, Probe probe) {
  builtinProbes().push_back({name, probe});
}

void setLastProbe(Probe probe) {
  lastProbe = probe;
}

int runProbes(int fd, const char* path, ImageHead* head, FormatData* data) {
  *data = {};
  head->dataFd = -1;
  head->volumes = 0;
  int result = runRegistered(frontList, fd, path, head, data);
  if (result != 0) return result;
  for (const BuiltinProbe& entry : builtinProbes()) {
    result = runBuiltin(entry.probe, fd, path, head, data);
    if (result != 0) return result;
  }
  result = runRegistered(backList, fd, path, head, data);
  if (result != 0) return result;
  return lastProbe != nullptr ? runBuiltin(lastProbe, fd, path, head, data) : 0;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT ImgType* imgTypeDelete(ImgType* list, ImgProbe probe) {
  for (ImgType** link = &list; *link != nullptr; link = &(*link)->next) {
    if ((*link)->probe == probe) {
      ImgType* entry = *link;
      *link = entry->next;
      std::free(entry);
      break;
    }
  }
  return list;
}

VORN_EXPORT void imgTypeRemove(ImgProbe probe) {
  frontList = imgTypeDelete(frontList, probe);
  backList = imgTypeDelete(backList, probe);
}

VORN_EXPORT ImgType* imgTypeAdd(ImgProbe probe, int back) {
  if (probe == nullptr) return nullptr;
  // From the C allocator: a list that another extension builds is freed the same way.
  auto* entry = static_cast<ImgType*>(std::malloc(sizeof(ImgType)));
  if (entry == nullptr) return nullptr;
  *entry = {probe, nullptr};
  imgTypeRemove(probe);
  if (back == 0) {
    entry->next = frontList;
    frontList = entry;
    return entry;
  }
  ImgType** link = &backList;
  while (*link != nullptr) link = &(*link)->next;
  *link = entry;
  return entry;
}

VORN_EXPORT void imgTypeFree(void) {
  for (ImgType** list : {&frontList, &backList}) {
    while (*list != nullptr) {
      ImgType* entry = *list;
      *list = entry->next;
      std::free(entry);
    }
  }
}

VORN_EXPORT int imgTypes(int fd, const char* path, ImageHead* head, void** formatData) {
  FormatData data;
  // The chain prints what a probe throws; anything else it lets through (a refused allocation)
  // is a probe that gave up.
  const int result = cBoundary(-1, [&] { return runProbes(fd, path, head, &data); });
  if (formatData != nullptr) {
    *formatData = data.data;
  } else if (data.destroy != nullptr) {
    data.destroy(data.data);
  }
  return result;
}

VORN_EXPORT void imageTypeInitAbort(void* returnPoint, const char* message) {
  if (message != nullptr) printError("%s", message);
  auto* target = returnPoint != nullptr ? static_cast<std::jmp_buf*>(returnPoint) : activeReturn;
  if (target != nullptr) std::longjmp(*target, 1);
}

}  // extern "C"
