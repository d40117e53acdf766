// rimage list and rimage cache: items per image, each name quoted as a list element.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/options.h"
#include "rimage/handlers.h"

namespace vorn {

namespace {

// text as one element of a Tcl list; plain words stay as they are.
std::string listElement(const std::string& text) {
  // Tcl_ScanElement gives an upper bound for the quoted length and the flags Tcl_ConvertElement
  // needs for the same text. The second call returns the length really used, and the resize cuts
  // the string to it.
  int flags = 0;
  std::string quoted(static_cast<size_t>(Tcl_ScanElement(text.c_str(), &flags)), '\0');
  quoted.resize(static_cast<size_t>(Tcl_ConvertElement(text.c_str(), quoted.data(), flags)));
  return quoted;
}

// The words as one list, itself quoted as an element, then the separating blank.
std::string listItem(std::initializer_list<std::string> words) {
  std::string inner;
  for (const std::string& word : words) {
    // An empty word is quoted as {}, so inner is empty only before the first word and the blank is
    // never left out between two words.
    if (!inner.empty()) inner += ' ';
    inner += listElement(word);
  }
  return listElement(inner) + " ";
}

// Percentage of the image's rows that the cache holds per band, with two decimals: 128 lines of
// 512 rows give "25.00". An image without rows gives "0.00" instead of a division by zero.
std::string cacheShare(const RAMImage* image) {
  char text[64];
  const double share = image->imageHead.rows > 0 ? image->linesPerBand * 100.0 / image->imageHead.rows : 0.0;
  std::snprintf(text, sizeof text, "%.2f", share);
  return text;
}

// Sizes the cache of each image to a percentage of its rows. ids and images run in parallel; ids
// only serves the message. The number is parsed before the list is checked, so a bad number is
// reported even when no image was named.
int setCaches(const RimgCall& call, const char* pctText, const std::vector<std::string>& ids,
              const std::vector<RAMImage*>& images) {
  double pct;
  if (Tcl_GetDouble(call.interp, pctText, &pct) != TCL_OK) return TCL_ERROR;
  pct = std::clamp(pct, 0.0, 100.0);
  if (images.empty()) {
    setResult(call.interp, "image id missing!");
    return TCL_ERROR;
  }
  for (size_t i = 0; i < images.size(); ++i) {
    // The cut toward zero could give no lines at all, so one line is the minimum: 10 percent of
    // 512 rows gives 51, and 0 percent gives 1.
    const int lines = std::max(1, static_cast<int>(images[i]->imageHead.rows * pct / 100.0));
    // Images are handled in order and the first failure ends the loop; those before it keep their
    // new cache size.
    if (setRAMImageBuf(images[i], lines) == 0) {
      setResult(call.interp, "Fail to set ramimg buffer: " + ids[i]);
      return TCL_ERROR;
    }
    // A smaller cache writes its changed lines back first.
    if (const std::string failure = takeWriteError(images[i]); !failure.empty()) {
      setResult(call.interp, failure);
      return TCL_ERROR;
    }
  }
  Tcl_ResetResult(call.interp);
  return TCL_OK;
}

}  // namespace

int rimgList(const RimgCall& call) {
  if (call.argc > 3) {
    setResult(call.interp, usageOf(call, " ?options?"));
    return TCL_ERROR;
  }
  // Without an option word the answer is a list of {tag path} pairs.
  const std::string form = call.argc == 3 ? call.argv[2] : "pair";
  if (form != "pair" && form != "name" && form != "tag" && form != "all") {
    setResult(call.interp, "Invalid option.\n");
    return TCL_ERROR;
  }
  std::string text;
  for (RAMImage* image = getRAMImage(); image != nullptr; image = image->next) {
    const std::string tag = image->tag;
    const std::string path = image->imageHead.path;
    if (form == "pair") {
      text += listItem({tag, path});
    } else if (form == "name") {
      // The single-value forms quote once, which gives a flat list. listItem quotes twice, once
      // per word and once for the group, so a path with blanks stays one word inside its sublist.
      text += listElement(path) + " ";
    } else if (form == "tag") {
      text += listElement(tag) + " ";
    } else {
      int clients = 0;
      // The clients form a linked list without a stored count, so they are counted by walking it.
      for (RAMImageClient* client = image->clients; client != nullptr; client = client->next) ++clients;
      text += listItem({tag, path, std::to_string(image->lockCount), std::to_string(image->openCount),
                        std::to_string(clients)});
    }
  }
  setResult(call.interp, text);
  return TCL_OK;
}

int rimgCache(const RimgCall& call) {
  OptionEntry table[] = {{"-imgid", nullptr}, {"-pct", nullptr}};
  if (parseOptions(table, wordsAfterSubcommand(call)) != 0) {
    setResult(call.interp, usageOf(call, " [-imgid idList] [-pct PCT]"));
    return TCL_ERROR;
  }
  const char* idList = table[0].value;
  const char* pct = table[1].value;
  // Without options the answer covers every open image by its tag; with -imgid it uses the IDs as
  // the caller wrote them.
  if (idList == nullptr && pct == nullptr) {
    std::string text;
    for (RAMImage* image = getRAMImage(); image != nullptr; image = image->next) {
      text += listItem({image->tag, cacheShare(image)});
    }
    setResult(call.interp, text);
    return TCL_OK;
  }
  std::vector<std::string> ids;
  if (idList != nullptr) {
    int count;
    const char** words;
    if (Tcl_SplitList(call.interp, idList, &count, &words) != TCL_OK) return TCL_ERROR;
    ids.assign(words, words + count);
    // Tcl_SplitList puts the pointer array and the strings in one block, so a single Tcl_Free
    // releases both. The words must be copied into ids before that.
    Tcl_Free(reinterpret_cast<char*>(words));
  }
  std::vector<RAMImage*> images;
  // All IDs are resolved before any cache changes, so an unknown ID leaves every image as it was.
  for (const std::string& id : ids) {
    RAMImage* image = findImage(id.c_str());
    if (image == nullptr) {
      setResult(call.interp, "Fail to find rimage: " + id);
      return TCL_ERROR;
    }
    images.push_back(image);
  }
  if (pct != nullptr) return setCaches(call, pct, ids, images);
  std::string text;
  for (size_t i = 0; i < images.size(); ++i) text += listItem({ids[i], cacheShare(images[i])});
  setResult(call.interp, text);
  return TCL_OK;
}

}  // namespace vorn
