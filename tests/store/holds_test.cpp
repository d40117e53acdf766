// The list of images: tags, lookups, the three kinds of hold, clients and their notification.
#include <fstream>
#include <vector>

#include "support.h"

namespace vorn::test {
namespace {

// Fixture for the list of images. The list is shared by the whole process, so closeAll has to
// empty it before the next test looks up its tags.
class Holds : public ::testing::Test {
 protected:
  void TearDown() override { closeAll(); }

  // Opens a two-band image in memory with one counted hold. err starts at -1, so the check also
  // shows that a successful open sets it to 0.
  RAMImage* memoryImage(const char* tag, int rows = 4, int columns = 5) {
    ImageHead head = describe(tag, IMG_MBIL, PIXEL_BYTE, rows, columns, 2);
    int err = -1;
    RAMImage* image = openRAMImage(tag, nullptr, &head, nullptr, &err);
    EXPECT_EQ(err, 0);
    return image;
  }

  // A file image of 8 rows, 6 columns, 1 band of bytes.
  std::string ownFile(const char* name) {
    ImageHead head = describe(dir.file(name), IMG_BIL, PIXEL_BYTE, 8, 6, 1);
    EXPECT_GE(createImage(&head), 0);
    return head.path;
  }

  ScratchDir dir;
};

TEST_F(Holds, UntaggedImagesAreNamedFromTheCounterThatEveryLinkAdvances) {
  // The counter is global and other tests move it, so the expected names are built from its value
  // at this point.
  const int first = rimgID;
  const std::string a = ownFile("a.img");
  const std::string b = ownFile("b.img");
  int err = -1;
  RAMImage* one = openRAMImage(nullptr, a.c_str(), nullptr, nullptr, &err);
  RAMImage* two = openRAMImage("", b.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(std::string(one->tag), "rimg" + std::to_string(first));
  EXPECT_EQ(std::string(two->tag), "rimg" + std::to_string(first + 1));
  memoryImage("tagged");
  // Three links, three steps: the tagged image uses up a number although its name does not show
  // it.
  EXPECT_EQ(rimgID, first + 3);
  // Without a tag the lookup gives the image linked last.
  EXPECT_EQ(getRAMImage(), getRAMImageByTag("tagged"));
}

TEST_F(Holds, AnOpenFileIsFoundByPathWithOneMoreHold) {
  const std::string path = ownFile("a.img");
  int err = -1;
  RAMImage* image = openRAMImage("first", path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  // The path decides: the file is already open, so the new tag is ignored and the same image gains
  // a hold.
  EXPECT_EQ(openRAMImage("second", path.c_str(), nullptr, nullptr, &err), image);
  EXPECT_EQ(openRAMImage("first", path.c_str(), nullptr, nullptr, &err), image);
  EXPECT_EQ(image->openCount, 3);
  // Each close returns the number of holds left, and the one that reaches 0 takes the image off
  // the list.
  EXPECT_EQ(closeRAMImage(image, nullptr), 2);
  EXPECT_EQ(closeRAMImage(image, nullptr), 1);
  EXPECT_EQ(closeRAMImage(image, nullptr), 0);
  EXPECT_EQ(getRAMImageByTag("first"), nullptr);
}

TEST_F(Holds, ATagOfAnotherFileIsReDescribedInPlace) {
  const std::string a = ownFile("a.img");
  ImageHead wide = describe(dir.file("b.img"), IMG_BSQ, PIXEL_SHORT, 3, 9, 2);
  ASSERT_GE(createImage(&wide), 0);
  int err = -1;
  RAMImage* image = openRAMImage("view", a.c_str(), nullptr, nullptr, &err);
  image->lockCount = 1;
  // The tag is known but the path is another. The same object takes on the new file, so pointers
  // to it stay good and its lock and earlier hold carry over.
  RAMImage* again = openRAMImage("view", wide.path, nullptr, nullptr, &err);
  EXPECT_EQ(again, image);
  EXPECT_EQ(image->imageHead.pixelType, PIXEL_SHORT);
  EXPECT_EQ(image->imageHead.columns, 9);
  EXPECT_EQ(image->openCount, 2);
  EXPECT_EQ(image->lockCount, 1);
  EXPECT_STREQ(image->tag, "view");
}

TEST_F(Holds, MemoryImagesAreReMadeUnlessSystemOrFileBacked) {
  RAMImage* image = memoryImage("mem");
  ImageHead head = describe("mem", IMG_MBIP, PIXEL_FLOAT, 2, 3, 4);
  int err = -1;
  EXPECT_EQ(openRAMImage("mem", nullptr, &head, nullptr, &err), image);
  EXPECT_EQ(image->imageHead.bands, 4);
  // A line of 3 pixels with 4 bands of 4-byte FLOAT samples takes 48 bytes.
  EXPECT_EQ(image->imageHead.recordBytes, 3 * 4 * 4);
  attrRAMImage(image, RAMIMG_SYSTEM);
  EXPECT_EQ(openRAMImage("mem", nullptr, &head, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_SYSTEM);

  const std::string path = ownFile("f.img");
  RAMImage* file = openRAMImage("file", path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(file, nullptr);
  // The tag belongs to an image with a file behind it, which a description in memory must not
  // replace.
  EXPECT_EQ(openRAMImage("file", nullptr, &head, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_SYSTEM);
}

TEST_F(Holds, ClientsTakeOverTheHoldOfTheirOpen) {
  RAMImageClient client{};
  ImageHead head = describe("c", IMG_MBSQ, PIXEL_BYTE, 2, 2, 1);
  int err = -1;
  // Opening with a client moves the new hold from the count to the client list, so openCount ends
  // at 0 while the image stays open.
  RAMImage* image = openRAMImage("c", nullptr, &head, &client, &err);
  EXPECT_EQ(image->openCount, 0);
  EXPECT_EQ(image->clients, &client);
  EXPECT_EQ(openRAMImage("c", nullptr, nullptr, &client, &err), image);
  EXPECT_EQ(image->openCount, 1);  // an already linked client leaves the hold in the count
  // This close unlinks the client and leaves the counted hold.
  EXPECT_EQ(closeRAMImage(image, &client), 1);
  EXPECT_EQ(image->clients, nullptr);
  // The client is no longer linked, so the same call now gives up the counted hold, the last one.
  EXPECT_EQ(closeRAMImage(image, &client), 0);
  EXPECT_EQ(getRAMImageByTag("c"), nullptr);
}

TEST_F(Holds, SystemImagesSurviveTheirLastClose) {
  RAMImage* image = memoryImage("sys");
  // attrRAMImage returns the attributes it replaces: 0 here, RAMIMG_SYSTEM when the mark is taken
  // off below.
  EXPECT_EQ(attrRAMImage(image, RAMIMG_SYSTEM), 0);
  EXPECT_EQ(closeRAMImage(image, nullptr), 0);
  EXPECT_EQ(getRAMImageByTag("sys"), image);
  EXPECT_EQ(attrRAMImage(image, 0), RAMIMG_SYSTEM);
  // No hold is left at this point, but without the system mark one more close removes the image.
  EXPECT_EQ(closeRAMImage(image, nullptr), 0);
  EXPECT_EQ(getRAMImageByTag("sys"), nullptr);
}

// A client that logs its calls and can change the client list while a notification is running. The
// image links to the client member itself, so a Recorder must stay in place as long as it is
// linked.
struct Recorder {
  std::vector<std::string>* calls;
  std::string name;
  RAMImage* image = nullptr;
  RAMImageClient* victim = nullptr;  // unlinked by this client's configure call
  bool closeOnUpdate = false;
  RAMImageClient client{};
};

void onConfigure(void* data) {
  auto* r = static_cast<Recorder*>(data);
  r->calls->push_back(r->name + " configure");
  // Changes the list in the middle of the walk: the caller must not go on to a client that has
  // just been taken out.
  if (r->victim != nullptr) unlinkRAMImageClient(r->victim, r->image);
}

void onUpdate(void* data) {
  auto* r = static_cast<Recorder*>(data);
  r->calls->push_back(r->name + " update");
  // Comes last because this may drop the final hold, after which the image must not be touched.
  if (r->closeOnUpdate) closeRAMImage(r->image, &r->client);
}

TEST_F(Holds, NotificationSkipsTheSenderAndClientsUnlinkedMeanwhile) {
  std::vector<std::string> calls;
  RAMImage* image = memoryImage("n");
  Recorder a{&calls, "a", image}, b{&calls, "b", image}, c{&calls, "c", image};
  // Clients are called from the newest to the oldest, so linking c, b and a in this order makes a
  // the first.
  for (Recorder* r : {&c, &b, &a}) {
    // The pointer r gives each callback its Recorder and is also what updateClient is given below
    // to name the sender.
    r->client = {onConfigure, onUpdate, r, r, nullptr};
    // Linking takes one hold out of the count, so the count is raised beforehand.
    ++image->openCount;
    linkRAMImageClient(&r->client, image);
  }
  a.victim = &b.client;  // a runs first and unlinks b
  a.closeOnUpdate = true;
  c.closeOnUpdate = true;
  closeRAMImage(image, nullptr);  // only the clients hold the image now
  // The value 3 asks for both calls, configure and update; the 2 further down asks for update
  // alone.
  updateClient(image, &c, 3);
  const std::vector<std::string> expected{"a configure", "a update"};
  EXPECT_EQ(calls, expected);
  // c was the sender and still holds the image; a closed itself, b was unlinked.
  ASSERT_EQ(getRAMImageByTag("n"), image);
  EXPECT_EQ(image->clients, &c.client);
  calls.clear();
  // With no sender named, c is not skipped this time.
  updateClient(image, nullptr, 2);  // c closes the last hold from inside its callback
  EXPECT_EQ(calls, std::vector<std::string>{"c update"});
  EXPECT_EQ(getRAMImageByTag("n"), nullptr);
}

TEST_F(Holds, NewFilesRefuseToOverwriteUnlessAsked) {
  const std::string path = ownFile("a.img");
  ImageHead head = describe(path, IMG_BSQ, PIXEL_BYTE, 2, 2, 1);
  int err = -1;
  EXPECT_EQ(openRAMImageNew(&head, nullptr, 0, &err), nullptr);
  EXPECT_EQ(err, RAMERR_EXISTS);
  RAMImage* image = openRAMImageNew(&head, nullptr, 1, &err);
  ASSERT_NE(image, nullptr);
  // The old file had 8 rows, so 2 shows that it was really replaced.
  EXPECT_EQ(image->imageHead.rows, 2);
  ImageHead bad = describe(dir.file("no/such/dir.img"), IMG_BSQ, PIXEL_BYTE, 2, 2, 1);
  EXPECT_EQ(openRAMImageNew(&bad, nullptr, 0, &err), nullptr);
  EXPECT_EQ(err, RAMERR_CREATE);
}

TEST_F(Holds, CreatingOverAnOpenFileDropsItsOldLinesAndReDescribesIt) {
  const std::string path = ownFile("a.img");
  int err = -1;
  RAMImage* image = openRAMImage("old", path.c_str(), nullptr, nullptr, &err);
  std::vector<std::string> calls;
  Recorder viewer{&calls, "view", image};
  viewer.client = {onConfigure, onUpdate, &viewer, &viewer, nullptr};
  ++image->openCount;
  linkRAMImageClient(&viewer.client, image);
  const unsigned char ones[6] = {1, 1, 1, 1, 1, 1};
  // Changes a line in memory only. Written back later, it would put ones into the new file.
  putByteBILData(image, 0, 0, 6, 0, ones);
  ImageHead fresh = describe(path, IMG_BIP, PIXEL_BYTE, 5, 4, 3);
  RAMImage* made = openRAMImageNew(&fresh, nullptr, 1, &err);
  ASSERT_EQ(made, image);
  EXPECT_EQ(image->imageHead.imageType, IMG_BIP);
  EXPECT_EQ(image->imageHead.bands, 3);
  // The viewer stays linked through the change and hears of the new layout before it is told to
  // redraw.
  EXPECT_EQ(calls, (std::vector<std::string>{"view configure", "view update"}));
  closeRAMImage(image, nullptr);
  closeRAMImage(image, nullptr);
  unlinkRAMImageClient(&viewer.client, image);
  // Both counted holds are closed and the viewer is unlinked, so nobody holds the image, yet it is
  // still listed. One added hold lets the next close be the last, and the open below then reads
  // the file afresh.
  ++image->openCount;
  closeRAMImage(image, nullptr);
  // The new file holds zeros only: the old changed line did not land in it.
  image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  unsigned char row[12];
  getByteBILData(image, 0, 0, 4, 0, row);
  EXPECT_EQ(row[0], 0);
}

TEST_F(Holds, ConstructorsRefuseNonsensicalDescriptions) {
  struct Bad {
    int rows, columns, bands, pixelType, offset;
  } cases[] = {{0, 5, 1, PIXEL_BYTE, 860},
               {5, 0, 1, PIXEL_BYTE, 860},
               {5, 5, 0, PIXEL_BYTE, 860},
               {5, 5, 1, 0, 860},
               {5, 5, 1, 10, 860},
               {5, 5, 1, PIXEL_BYTE, -4},
               {2000000000, 2000000000, 3, PIXEL_FLOAT, 860}};
  for (const Bad& c : cases) {
    ImageHead head = describe("bad", IMG_MBIL, c.pixelType, c.rows, c.columns, c.bands);
    head.dataOffset = c.offset;
    int err = -1;
    EXPECT_EQ(residentRAMImage(&head, nullptr, &err), nullptr)
        << c.rows << " " << c.columns << " " << c.bands;
    EXPECT_NE(err, 0);
    // From here on the description is for a file, so it needs a file layout and a path in place of
    // the plain name.
    head.imageType = IMG_BSQ;
    std::snprintf(head.path, sizeof head.path, "%s", dir.file("bad.img").c_str());
    EXPECT_EQ(createImage(&head), -1);
    EXPECT_FALSE(std::filesystem::exists(head.path));
  }
}

TEST_F(Holds, PathsAbove255BytesNeitherOpenNorCreate) {
  // A name of 250 characters is legal in itself; the folder in front of it takes the path over
  // 255.
  const std::string longName = dir.file(std::string(250, 'x'));
  int err = -1;
  EXPECT_EQ(createRAMImage(longName.c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_OPEN);
  EXPECT_EQ(openRAMImage(nullptr, longName.c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_OPEN);
}

TEST_F(Holds, BitsFollowThePixelTypeWhateverTheCallerLeftThere) {
  ImageHead head = describe("bits", IMG_MRGB4, PIXEL_4BITS, 3, 5, 1);
  head.bits = 8;  // stale from an earlier BYTE description
  int err = -1;
  RAMImage* image = openRAMImage("bits", nullptr, &head, nullptr, &err);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageHead.bits, 4);
  // 5 pixels of 4 bits are 20 bits, rounded up to 3 bytes. The stale 8 bits would have given 5.
  EXPECT_EQ(image->imageHead.recordBytes, 3);
}

TEST_F(Holds, AResidentImageKeepsItsPixelsWithoutItsFileAndWritesNothing) {
  const std::string path = ownFile("r.img");
  int err = -1;
  RAMImage* image = openRAMImage("r", path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  const unsigned char before = 7;
  putByteBILData(image, 6, 2, 1, 0, &before);  // changed, not yet written
  // Loads the whole image and closes its file, which is why fd is -1 and the 8 lines held per band
  // are all its rows.
  ASSERT_EQ(setRAMImageMemResident(image, 1), 1);
  EXPECT_EQ(image->fd, -1);
  EXPECT_EQ(image->linesPerBand, 8);
  const auto fileByte = [&] {
    std::ifstream file(path, std::ios::binary);
    file.seekg(860 + 6 * 6 + 2);
    return file.get();
  };
  EXPECT_EQ(fileByte(), 7);  // written back before the file was closed
  const unsigned char during = 9;
  putByteBILData(image, 6, 2, 1, 0, &during);
  // A resident image has no file to write to: the 9 stays in memory and the file keeps its 7.
  flushRAMImage(image);
  EXPECT_EQ(fileByte(), 7);
  unsigned char back = 0;
  getByteBILData(image, 6, 2, 1, 0, &back);
  EXPECT_EQ(back, 9);
  EXPECT_EQ(setRAMImageMemResident(image, 1), 1);  // already resident
  // Goes back to the file, so a descriptor has to be open again afterwards.
  ASSERT_EQ(setRAMImageMemResident(image, 0), 1);
  EXPECT_GE(image->fd, 0);
  EXPECT_EQ(setRAMImageMemResident(image, 0), 1);  // already backed by its file
}

}  // namespace
}  // namespace vorn::test
