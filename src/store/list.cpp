// The process-wide list of images: tags, lookup, clients and their notification.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/boundary.h"
#include "store/record.h"
#include "vorn/export.h"

extern "C" {
// Keeps images in a singly linked list threaded through their own next fields, newest first, and
// hangs a second such list of clients off each image. Lookups walk from head and answer the first
// match. Linking a client takes it off whichever listed image had it and gives up one open count,
// and updateClient calls the clients back while a NotifyHold keeps the image alive.
VORN_EXPORT RAMImage* head = nullptr;
// Counts up on every link, also when a tag is given, so default tags can skip numbers: after one
// tagged image, the next untagged one is rimg1.
VORN_EXPORT int rimgID = 0;
}

namespace vorn {

namespace {

constexpr size_t kTagCompare = 256;

// Compares addresses only and never looks inside client, so it can be asked about a client that a
// callback has already released.
bool hasClient(const RAMImage* image, const RAMImageClient* client) {
  for (const RAMImageClient* c = image->clients; c != nullptr; c = c->next) {
    if (c == client) return true;
  }
  return false;
}

bool listed(const RAMImage* image) {
  for (const RAMImage* i = head; i != nullptr; i = i->next) {
    if (i == image) return true;
  }
  return false;
}

}  // namespace

// Holds one count on image across callbacks; gives it back like a close when the hold was the
// last one a callback left, so nothing is destroyed while its clients are being called.
class NotifyHold {
 public:
  explicit NotifyHold(RAMImage* image) : image_(image) { ++image_->openCount; }
  // An image that still has an open, a lock, a client or the system attribute stays. So does one
  // no longer in the list, which is left to whoever unlinked it.
  ~NotifyHold() {
    if (image_->openCount > 0) --image_->openCount;
    if (image_->openCount == 0 && image_->lockCount == 0 && image_->clients == nullptr &&
        (image_->attributes & RAMIMG_SYSTEM) == 0 && listed(image_)) {
      // Leaves the list first, so lookups no longer find the image while it is flushed; the flush
      // needs it intact and so precedes the destruction.
      unlinkRAMImage(image_);
      flushRAMImage(image_);
      destroyRAMImage(image_);
    }
  }
  // A copy would give back the same count a second time.
  NotifyHold(const NotifyHold&) = delete;
  NotifyHold& operator=(const NotifyHold&) = delete;

 private:
  RAMImage* image_;
};

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT RAMImage* getRAMImage(void) {
  return head;
}

VORN_EXPORT RAMImage* getRAMImageByTag(const char* tag) {
  if (tag == nullptr) return nullptr;
  for (RAMImage* image = head; image != nullptr; image = image->next) {
    if (std::strncmp(image->tag, tag, kTagCompare) == 0) return image;
  }
  return nullptr;
}

VORN_EXPORT RAMImage* getRAMImageByName(const char* path) {
  if (path == nullptr) return nullptr;
  for (RAMImage* image = head; image != nullptr; image = image->next) {
    if (std::strncmp(image->imageHead.path, path, kTagCompare) == 0) return image;
  }
  return nullptr;
}

// The image must not be in the list yet, since its next is overwritten. A tag longer than the
// field is cut to fit.
VORN_EXPORT RAMImage* linkRAMImage(const char* tag, RAMImage* image) {
  if (image == nullptr) return nullptr;
  if (tag != nullptr && *tag != '\0') {
    std::snprintf(image->tag, sizeof image->tag, "%s", tag);
  } else {
    std::snprintf(image->tag, sizeof image->tag, "rimg%d", rimgID);
  }
  ++rimgID;
  image->next = head;
  head = image;
  return image;
}

VORN_EXPORT void unlinkRAMImage(RAMImage* image) {
  // Walks the links rather than the images, so removing the head needs no case of its own. An
  // image that is not listed changes nothing.
  for (RAMImage** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == image) {
      *link = image->next;
      image->next = nullptr;
      return;
    }
  }
}

// Answers 1 if the client was found and 0 otherwise; the image's openCount stays as it is.
VORN_EXPORT int unlinkRAMImageClient(RAMImageClient* client, RAMImage* image) {
  if (client == nullptr || image == nullptr) return 0;
  for (RAMImageClient** link = &image->clients; *link != nullptr; link = &(*link)->next) {
    if (*link == client) {
      *link = client->next;
      client->next = nullptr;
      return 1;
    }
  }
  return 0;
}

VORN_EXPORT RAMImage* unlinkClient(RAMImageClient* client) {
  for (RAMImage* image = head; image != nullptr; image = image->next) {
    if (unlinkRAMImageClient(client, image)) return image;
  }
  return nullptr;
}

VORN_EXPORT int linkRAMImageClient(RAMImageClient* client, RAMImage* image) {
  if (client == nullptr) return 0;
  // A repeated link must return here, or it would take a second open count for the same client.
  if (hasClient(image, client)) return 1;
  unlinkClient(client);
  client->next = image->clients;
  image->clients = client;
  // The client entry takes the place of the caller's open: an openCount of 1 becomes 0 with one
  // client linked.
  if (image->openCount > 0) --image->openCount;
  return 1;
}

VORN_EXPORT void updateClient(RAMImage* image, void* owner, int flags) {
  if (image == nullptr || image->clients == nullptr) return;
  // Callbacks may link, unlink or close; walk a snapshot and skip clients unlinked meanwhile.
  // Without memory for the snapshot no client can be told safely; the change itself stands.
  std::vector<RAMImageClient*> snapshot;
  const bool taken = cBoundary(false, [&] {
    for (RAMImageClient* c = image->clients; c != nullptr; c = c->next) snapshot.push_back(c);
    return true;
  });
  if (!taken) return;
  NotifyHold hold(image);
  for (RAMImageClient* client : snapshot) {
    // Membership is tested before owner is read, because the snapshot may hold a client that is
    // gone. The client whose owner made the change is not told of it.
    if (!hasClient(image, client) || client->owner == owner) continue;
    if ((flags & 1) != 0 && client->configureProc != nullptr) client->configureProc(client->clientData);
    // The configure callback may have unlinked this very client, so it is looked up again. With
    // flags 3, configure runs before update.
    if (!hasClient(image, client)) continue;
    if ((flags & 2) != 0 && client->updateProc != nullptr) client->updateProc(client->clientData);
  }
}

// Replaces the whole set rather than adding to it; the answer lets a caller restore the former
// one.
VORN_EXPORT int attrRAMImage(RAMImage* image, int attributes) {
  const int previous = image->attributes;
  image->attributes = attributes;
  return previous;
}

}  // extern "C"
