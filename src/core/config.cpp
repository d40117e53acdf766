// Module records of the file "CONFIG.MOD": 256-byte records of a 16-byte module name and an
// option text of name and value words, each followed by one blank.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/boundary.h"
#include "core/console.h"
#include "core/file.h"
#include "core/options.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr int kRecordBytes = 256;
constexpr int kKeyBytes = 16;
constexpr int kTextBytes = kRecordBytes - kKeyBytes;  // with its terminator: 239 characters of text
constexpr size_t kMaxPath = 255;

char sharedRecord[kRecordBytes];  // getConfig's values point into it until its next call

// Only the first 16 bytes count: a 16-character name fills the field without a terminator, and
// longer names sharing those 16 characters match the same record.
bool keyMatches(const char* key, const char* module) {
  return std::strncmp(key, module, kKeyBytes) == 0;
}

// The words of an option text; the text is split in place.
std::vector<char*> splitWords(char* text) {
  // The pointers lead into text, so they stay valid only as long as that buffer is neither freed
  // nor rewritten. "A 1 B 2 " gives the four words A, 1, B and 2.
  std::vector<char*> words;
  char* cursor = text;
  while (*cursor != '\0') {
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') break;
    words.push_back(cursor);
    while (*cursor != '\0' && *cursor != ' ') ++cursor;
    if (*cursor == ' ') *cursor++ = '\0';
  }
  return words;
}

bool inTable(std::span<const OptionEntry> rows, std::string_view name) {
  for (const OptionEntry& entry : rows) {
    if (name == entry.name) return true;
  }
  return false;
}

int openFailed(const char* path) {
  printError("Error in open Module Config%s\n", path != nullptr ? path : "");
  return -1;
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

// A missing file is created, so even a lookup can leave an empty one behind. The caller owns the
// descriptor.
VORN_EXPORT int openConfig(const char* path) {
  return cBoundary(-1, [&]() -> int {
    std::string name;
    if (path != nullptr && *path != '\0') {
      name = path;
    } else {
      // PARAMS is a plain prefix: no slash is inserted, so a directory must be given with its
      // trailing one.
      const char* prefix = std::getenv("PARAMS");
      name = std::string(prefix != nullptr ? prefix : "") + "CONFIG.MOD";
    }
    if (name.size() > kMaxPath) return -1;
    return ::open(nativePath(name.c_str()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  });
}

// Gives the index of the first record for module, or -1 when a read fails before one matches. The
// name is stored in record first, so that after a miss putConfig already has the key of a new
// record; the option text is then left as the caller passed it.
VORN_EXPORT int readConfig(int fd, const char* module, char* record) {
  std::memset(record, 0, kKeyBytes);
  std::strncpy(record, module, kKeyBytes);
  char buffer[kRecordBytes];
  for (int index = 0;; ++index) {
    if (!readExactly(fd, buffer, kRecordBytes, static_cast<int64_t>(index) * kRecordBytes)) return -1;
    if (keyMatches(buffer, module)) {
      std::memcpy(record + kKeyBytes, buffer + kKeyBytes, kTextBytes);
      // Whatever the file holds in its last byte, the text ends here, which splitWords needs in
      // order to stop.
      record[kRecordBytes - 1] = '\0';
      return index;
    }
  }
}

// Rebuilds the option text of record from table; -1 (record unchanged) when it would not fit.
VORN_EXPORT int updateConfig(char* record, OptionEntry* table) {
  return cBoundary(-1, [&]() -> int {
    const auto rows = optionRows(table);
    // splitWords writes terminators into its input, so it works on a copy; record must stay intact
    // if the new text turns out too long.
    char old[kTextBytes];
    std::memcpy(old, record + kKeyBytes, kTextBytes);
    old[kTextBytes - 1] = '\0';
    const std::vector<char*> words = splitWords(old);
    std::string text;
    // Words are taken in pairs, and a last name without a value is dropped: "A 1 B" yields only A
    // with 1.
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
      // Options named in the table are left out here and added again below from their rows, so a
      // row with a null value removes its option.
      if (!inTable(rows, words[i])) text += std::string(words[i]) + ' ' + words[i + 1] + ' ';
    }
    for (const OptionEntry& entry : rows) {
      if (entry.value != nullptr) text += std::string(entry.name) + ' ' + entry.value + ' ';
    }
    if (text.size() > kTextBytes - 1) return -1;
    std::memset(record + kKeyBytes, 0, kTextBytes);
    std::memcpy(record + kKeyBytes, text.data(), text.size());
    return static_cast<int>(text.size());
  });
}

// Gives 1 when the module was found, 0 when it has no record and -1 on failure. Values already set
// in the table win over the file, and of a name repeated in the record the first value counts.
VORN_EXPORT int getConfig(const char* path, const char* module, OptionEntry* table) {
  return cBoundary(-1, [&]() -> int {
    UniqueFd fd(openConfig(path));
    if (!fd) return openFailed(path);
    std::memset(sharedRecord, 0, sizeof sharedRecord);
    const int index = readConfig(fd.get(), module, sharedRecord);
    fd.reset();
    if (index < 0) return 0;
    const auto rows = optionRows(table);
    const std::vector<char*> words = splitWords(sharedRecord + kKeyBytes);
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
      OptionEntry* target = nullptr;
      for (OptionEntry& entry : rows) {
        if (std::strcmp(entry.name, words[i]) == 0) {
          target = &entry;
          break;
        }
      }
      // A name unknown to the table ends the call, but rows filled by earlier pairs keep their
      // values.
      if (target == nullptr) return -1;
      if (target->value == nullptr) target->value = words[i + 1];
    }
    return 1;
  });
}

// Gives 0 when an existing record was replaced and 1 when a new one was added. The record starts
// zeroed, so for a new module updateConfig finds no old options to carry over.
VORN_EXPORT int putConfig(const char* path, const char* module, OptionEntry* table) {
  return cBoundary(-1, [&]() -> int {
    UniqueFd fd(openConfig(path));
    if (!fd) return openFailed(path);
    char record[kRecordBytes] = {};
    const int index = readConfig(fd.get(), module, record);
    if (updateConfig(record, table) < 0) return -1;
    int64_t at = static_cast<int64_t>(index) * kRecordBytes;
    if (index < 0) {
      const int64_t size = fileSize(fd.get());
      // A file of 600 bytes gives 600 - 88 = 512, so the new record overwrites an incomplete tail
      // and records stay aligned to 256 bytes.
      at = size - size % kRecordBytes;  // after the last whole record
    }
    if (!writeAll(fd.get(), record, kRecordBytes, at)) return -1;
    return index < 0 ? 1 : 0;
  });
}

// Builds the name from the last path component of argv[0] and, unless it starts with '-', argv[1].
// The result tells how many leading words the name covers, and is 1 even with no arguments. out
// must hold 256 bytes.
VORN_EXPORT int getNameID(char* out, int argc, const char** argv) {
  return cBoundary(1, [&]() -> int {
    constexpr size_t kMaxName = 255;
    std::string name;
    if (argc > 0 && argv[0] != nullptr) {
      const std::string_view word(argv[0], std::min(std::strlen(argv[0]), kMaxName));
      // Trailing separators are skipped before the component's start is sought: in "/usr/bin/foo/"
      // end is 11 and begin is 8, which leaves "foo".
      size_t end = word.find_last_not_of("/\\ ");
      if (end != std::string_view::npos) {
        const size_t begin = word.find_last_of("/\\ ", end);
        name = word.substr(begin == std::string_view::npos ? 0 : begin + 1,
                           end + 1 - (begin == std::string_view::npos ? 0 : begin + 1));
      }
    }
    int result = 1;
    if (argc >= 2 && argv[1] != nullptr && argv[1][0] != '-') {
      name += ' ';
      name += std::string_view(argv[1], std::min(std::strlen(argv[1]), kMaxName));
      result = 2;
    }
    // The whole name fits the package's 256-byte name buffers.
    if (name.size() > kMaxName) name.resize(kMaxName);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return result;
  });
}

}  // extern "C"
