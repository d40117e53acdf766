// What the fuzz targets share: Tcl's set-up (file names pass through its encodings) and a
// scratch file that holds the input bytes for readers that take a path.
#pragma once

#include <tcl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/file.h"

namespace vorn::fuzz {

inline const bool kTclReady = (Tcl_FindExecutable(nullptr), true);

// A file of this process holding the bytes; the same name serves every run of a target.
class InputFile {
 public:
  InputFile(const uint8_t* data, size_t size, const char* suffix = "") {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vorn-fuzz-" +
            std::to_string(::getpid()) + suffix;
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  ~InputFile() { ::unlink(path_.c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The bytes as a string that ends at the first zero byte, as C callers hand text in.
inline std::string textOf(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  return text.substr(0, text.find('\0'));
}

}  // namespace vorn::fuzz
