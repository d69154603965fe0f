// The zip layer: archives laid out in the ways zip writers lay them out are
// read entry by entry as libzip reads them; copies into a new archive are the
// stored bytes, taken over as one block where the source is already laid out
// as the writer lays it out; damaged archives are refused, never misread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/package/WholeEntryCheck.h"
#include "engine/package/ZipArchive.h"
#include "platform/ReplacementFile.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/TempFolder.h"

namespace deckweld::engine::testing {
namespace {

using testsupport::PackageEntry;
using TempDir = testsupport::TempFolder;

std::string le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

std::string deflated(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

std::uint32_t crcOf(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// A zip file written byte by byte, in the layouts other writers use.
struct RawLayout {
  bool stored = false;          // method 0 instead of deflate
  std::size_t localExtra = 0;   // bytes of padding extra field in each local header
  bool dataDescriptor = false;  // sizes and CRC after the data, zero in the local header
  bool zip64 = false;           // zip64 extra fields and end records
  std::string comment;          // archive comment after the end record
};

std::string rawZip(const std::vector<PackageEntry>& entries, const RawLayout& layout) {
  std::string file;
  std::string directory;
  for (const auto& entry : entries) {
    const std::string data = layout.stored ? entry.content : deflated(entry.content);
    const std::uint32_t crc = crcOf(entry.content);
    const std::uint64_t offset = file.size();
    std::string extra;
    if (layout.localExtra > 0)
      extra = le(0xCAFE, 2) + le(layout.localExtra - 4, 2) + std::string(layout.localExtra - 4, 'x');
    if (layout.zip64) extra = le(1, 2) + le(16, 2) + le(entry.content.size(), 8) + le(data.size(), 8) + extra;
    const std::uint32_t flags = layout.dataDescriptor ? 0x0008 : 0;
    const bool zeroed = layout.dataDescriptor;
    file += le(0x04034b50, 4) + le(layout.zip64 ? 45 : 20, 2) + le(flags, 2) + le(layout.stored ? 0 : 8, 2) +
            le(0x6000, 2) + le(0x5821, 2) + le(zeroed ? 0 : crc, 4) +
            le(layout.zip64 ? 0xffffffffu : (zeroed ? 0 : data.size()), 4) +
            le(layout.zip64 ? 0xffffffffu : (zeroed ? 0 : entry.content.size()), 4) +
            le(entry.name.size(), 2) + le(extra.size(), 2) + entry.name + extra + data;
    if (layout.dataDescriptor)
      file += le(0x08074b50, 4) + le(crc, 4) + le(data.size(), 4) + le(entry.content.size(), 4);
    const std::string centralExtra =
        layout.zip64 ? le(1, 2) + le(24, 2) + le(entry.content.size(), 8) + le(data.size(), 8) + le(offset, 8)
                     : "";
    directory += le(0x02014b50, 4) + le(0x031e, 2) + le(layout.zip64 ? 45 : 20, 2) + le(flags, 2) +
                 le(layout.stored ? 0 : 8, 2) + le(0x6000, 2) + le(0x5821, 2) + le(crc, 4) +
                 le(layout.zip64 ? 0xffffffffu : data.size(), 4) +
                 le(layout.zip64 ? 0xffffffffu : entry.content.size(), 4) + le(entry.name.size(), 2) +
                 le(centralExtra.size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                 le(layout.zip64 ? 0xffffffffu : offset, 4) + entry.name + centralExtra;
  }
  const std::uint64_t directoryOffset = file.size();
  file += directory;
  const std::uint64_t count = entries.size();
  if (layout.zip64) {
    const std::uint64_t zip64End = file.size();
    file += le(0x06064b50, 4) + le(44, 8) + le(0x032d, 2) + le(45, 2) + le(0, 4) + le(0, 4) + le(count, 8) +
            le(count, 8) + le(directory.size(), 8) + le(directoryOffset, 8);
    file += le(0x07064b50, 4) + le(0, 4) + le(zip64End, 8) + le(1, 4);
  }
  file += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(layout.zip64 ? 0xffff : count, 2) +
          le(layout.zip64 ? 0xffff : count, 2) + le(layout.zip64 ? 0xffffffffu : directory.size(), 4) +
          le(layout.zip64 ? 0xffffffffu : directoryOffset, 4) + le(layout.comment.size(), 2) + layout.comment;
  return file;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<PackageEntry> sampleEntries() {
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "<p:sp id=\"" + std::to_string(i * 7919 % 1000) + "\"/>";
  std::string noise(300000, '\0');
  std::uint32_t state = 12345;
  for (auto& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return {{"[Content_Types].xml", "<Types/>"},
          {"ppt/slides/slide1.xml", "<p:sld>hello</p:sld>"},
          {"ppt/empty.bin", ""},
          {"ppt/slides/slide2.xml", big},
          {"ppt/media/image1.bin", noise},
          {"ppt/media/\xC3\xA4rger.bin", "umlaut"}};
}

std::vector<PackageEntry> readAll(const ZipReader& reader) {
  std::vector<PackageEntry> read;
  for (const ZipEntry& entry : reader.entries()) read.push_back({entry.name, reader.read(entry, 1u << 30)});
  return read;
}

void expectSameEntries(const std::vector<PackageEntry>& expected, const std::vector<PackageEntry>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].name, actual[i].name);
    EXPECT_TRUE(expected[i].content == actual[i].content) << expected[i].name << " differs";
  }
}

struct LayoutCase {
  const char* name;
  RawLayout layout;
};

class ZipLayoutTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  TempDir temp_;
};

// Read directly, then copied entry by entry into a new archive that an
// independent reader (libzip) reads back the same.
TEST_P(ZipLayoutTest, IsReadAndCopiedAsItsEntriesSay) {
  const std::string source = temp_.file("source.zip");
  writeFile(source, rawZip(sampleEntries(), GetParam().layout));
  const auto reader = ZipReader::open(source);
  expectSameEntries(sampleEntries(), readAll(*reader));

  // Pieces of the stream interface too, taken a few bytes at a time.
  const ZipEntry& big = reader->entries()[3];
  auto stream = reader->openStream(big);
  std::string pieces;
  char buffer[7];
  for (std::size_t got = stream->read(buffer, sizeof buffer); got != 0;
       got = stream->read(buffer, sizeof buffer)) {
    pieces.append(buffer, got);
  }
  EXPECT_TRUE(pieces == sampleEntries()[3].content);

  const std::string copy = temp_.file("copy.zip");
  ZipWriter writer(copy);
  for (const ZipEntry& entry : reader->entries()) {
    if (entry.name == "ppt/empty.bin") writer.addData("ppt/new.xml", "<new/>");
    writer.addCopy(reader, entry, entry.name);
  }
  writer.commit();
  auto expected = sampleEntries();
  expected.insert(expected.begin() + 2, PackageEntry{"ppt/new.xml", "<new/>"});
  expectSameEntries(expected, testsupport::readPackage(copy));
  expectSameEntries(expected, readAll(*ZipReader::open(copy)));
}

RawLayout layout(void (*set)(RawLayout&)) {
  RawLayout made;
  set(made);
  return made;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ZipLayoutTest,
    ::testing::Values(LayoutCase{"Deflated", RawLayout()},
                      LayoutCase{"Stored", layout([](RawLayout& l) { l.stored = true; })},
                      LayoutCase{"LongLocalExtraField", layout([](RawLayout& l) { l.localExtra = 1000; })},
                      LayoutCase{"DataDescriptors", layout([](RawLayout& l) { l.dataDescriptor = true; })},
                      LayoutCase{"Zip64Records", layout([](RawLayout& l) { l.zip64 = true; })},
                      LayoutCase{"ArchiveComment", layout([](RawLayout& l) {
                                   l.comment = "a comment PK\x05\x06 with a false signature";
                                 })}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

class ZipArchiveTest : public ::testing::Test {
 protected:
  TempDir temp_;
};

// A package saved by the writer and saved again without changes comes out
// byte for byte the same, also when new entries come between the copies.
TEST_F(ZipArchiveTest, CopiesOfTheWritersOwnArchiveKeepItsBytes) {
  const std::string first = temp_.file("first.zip");
  {
    ZipWriter writer(first);
    for (const auto& entry : sampleEntries()) writer.addData(entry.name, entry.content);
    writer.commit();
  }
  const auto reader = ZipReader::open(first);
  const std::string second = temp_.file("second.zip");
  {
    ZipWriter writer(second);
    for (const ZipEntry& entry : reader->entries()) writer.addCopy(reader, entry, entry.name);
    writer.commit();
  }
  EXPECT_TRUE(readFile(first) == readFile(second));

  const std::string third = temp_.file("third.zip");
  {
    ZipWriter writer(third);
    const auto& entries = reader->entries();
    writer.addCopy(reader, entries[0], entries[0].name);
    writer.addData("added.xml", "<added/>");
    for (std::size_t i = 1; i < entries.size(); ++i) {
      writer.addCopy(reader, entries[i], i == 2 ? "renamed.bin" : entries[i].name);
    }
    writer.commit();
  }
  auto expected = sampleEntries();
  expected.insert(expected.begin() + 1, PackageEntry{"added.xml", "<added/>"});
  expected[3].name = "renamed.bin";
  expectSameEntries(expected, testsupport::readPackage(third));
}

// Archives this process wrote are known as such while they stay as written
// (their entries need no check when copied again); one changed since is not.
TEST_F(ZipArchiveTest, ArchivesWrittenHereAreKnownUntilChanged) {
  const std::string path = temp_.file("written.zip");
  {
    ZipWriter writer(path);
    for (const auto& entry : sampleEntries()) writer.addData(entry.name, entry.content);
    writer.commit();
  }
  EXPECT_TRUE(ZipReader::open(path)->writtenHere());
  std::filesystem::copy_file(path, temp_.file("copied.zip"));
  EXPECT_FALSE(ZipReader::open(temp_.file("copied.zip"))->writtenHere());
  // The same bytes written again by someone else, a second earlier.
  const auto written = std::filesystem::last_write_time(path);
  writeFile(path, readFile(path));
  std::filesystem::last_write_time(path, written - std::chrono::seconds(1));
  EXPECT_FALSE(ZipReader::open(path)->writtenHere());
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A save writes a temporary file named for its process, and removes the ones
// that interrupted saves of the same target left behind: never one of a live
// process (seen by its id, or by the lock it holds), nor anything else.
TEST_F(ZipArchiveTest, SaveRemovesWhatInterruptedSavesLeftAndNothingElse) {
  const std::string target = temp_.file("joined.pptx");
  // A save killed half-way, and a process that is gone.
  const pid_t killed = fork();
  if (killed == 0) {
    ZipWriter writer(target);
    writer.addData("a.xml", "<a/>");
    raise(SIGKILL);
  }
  ASSERT_GT(killed, 0);
  waitpid(killed, nullptr, 0);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const pid_t living = fork();
  if (living == 0) {
    pause();
    _exit(0);
  }
  const std::string dead = std::to_string(gone);
  const std::set<std::string> leftovers = namesIn(temp_.path());
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(deckweld::replacementOwner(*leftovers.begin(), "joined.pptx"), killed);

  writeFile(temp_.file(".joined.pptx.saving-" + dead + "-Stale1"), "stale");
  const std::set<std::string> kept = {
      ".joined.pptx.saving-" + std::to_string(living) + "-Live01",  // its process lives
      ".joined.pptx.saving-" + dead + "-Lock01",                    // locked by a writer still there
      ".joined.pptx.Ab12Cd",                                        // no owner to tell by
      ".other.pptx.saving-" + dead + "-Other1",                     // another target's
      ".joined.pptx.saving-" + dead + "-Seven12",                   // not of the form
      "joined.pptx.saving-" + dead + "-Plain1",                     // not hidden
      "precious.pptx"};
  for (const std::string& name : kept) writeFile(temp_.file(name), "keep");
  std::filesystem::create_directory(temp_.file(".joined.pptx.saving-" + dead + "-Folder"));
  std::filesystem::create_symlink(temp_.file("precious.pptx"),
                                  temp_.file(".joined.pptx.saving-" + dead + "-Link01"));
  const int lock =
      ::open(temp_.file(".joined.pptx.saving-" + dead + "-Lock01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  {
    ZipWriter writer(target);
    writer.addData("a.xml", "<a/>");
    // Its own temporary file says whose it is.
    int own = 0;
    for (const std::string& name : namesIn(temp_.path())) {
      if (deckweld::replacementOwner(name, "joined.pptx") == getpid()) ++own;
    }
    EXPECT_EQ(own, 1);
    writer.commit();
  }
  ::close(lock);
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);

  std::set<std::string> expected = kept;
  expected.insert("joined.pptx");
  expected.insert(".joined.pptx.saving-" + dead + "-Folder");
  expected.insert(".joined.pptx.saving-" + dead + "-Link01");
  EXPECT_EQ(namesIn(temp_.path()), expected);
  EXPECT_EQ(readFile(temp_.file("precious.pptx")), "keep");
}

struct DamageCase {
  const char* name;
  // Turns a sound archive into a damaged one.
  std::string (*damage)(std::string);
  bool refusedAtOpen;   // else only reading the entry fails
  bool stored = false;  // the entry kept without compression
};

class ZipDamageTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  TempDir temp_;
};

RawLayout layoutOf(const DamageCase& damage) {
  RawLayout layout;
  layout.stored = damage.stored;
  return layout;
}

TEST_P(ZipDamageTest, IsRefused) {
  const std::string path = temp_.file("damaged.zip");
  writeFile(path, GetParam().damage(
                      rawZip({{"a.xml", "<a>some text to deflate, some text</a>"}}, layoutOf(GetParam()))));
  if (GetParam().refusedAtOpen) {
    EXPECT_THROW(ZipReader::open(path), ZipError);
    return;
  }
  const auto reader = ZipReader::open(path);
  EXPECT_THROW(reader->read(reader->entries().front(), 1u << 20), ZipError);
  // Nor is the entry passed on by copying its stored bytes: the save fails,
  // naming the damaged input, and writes nothing.
  const auto fresh = ZipReader::open(path);
  const std::string copy = temp_.file("copy.zip");
  try {
    ZipWriter writer(copy);
    writer.addCopy(fresh, fresh->entries().front(), "a.xml");
    writer.commit();
    ADD_FAILURE() << "the damaged entry was copied";
  } catch (const ZipError& error) {
    EXPECT_NE(std::string(error.what()).find("the input " + path + " is damaged"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.path()), {}), 1);
  // Checked ahead on the second thread, the damage is still the reader's to
  // find and report.
  const auto ahead = ZipReader::open(path);
  ahead->checkAhead();
  EXPECT_THROW(ahead->verify(ahead->entries().front()), ZipError);
}

// Many entries, one with a wrong CRC: checking ahead on the second thread
// while this one checks from the other end finds the same one entry damaged,
// and a reader dropped while checking ahead stops at once.
TEST_F(ZipArchiveTest, CheckingAheadFindsWhatCheckingInTurnFinds) {
  std::vector<PackageEntry> entries;
  for (int i = 0; i < 400; ++i) {
    entries.push_back(
        {"part" + std::to_string(i) + ".xml", std::string(20000, static_cast<char>('a' + i % 26))});
  }
  std::string bytes = rawZip(entries, RawLayout());
  constexpr std::size_t kDamaged = 150;
  std::size_t at = 0;
  for (std::size_t i = 0; i <= kDamaged; ++i) at = bytes.find(std::string("PK\x01\x02", 4), at + 1);
  bytes[at + 16] = static_cast<char>(bytes[at + 16] ^ 0x55);
  const std::string path = temp_.file("many.zip");
  writeFile(path, bytes);

  for (int round = 0; round < 3; ++round) {
    const auto reader = ZipReader::open(path);
    reader->checkAhead();
    std::vector<std::size_t> damaged;
    for (std::size_t i = entries.size(); i-- > 0;) {
      try {
        reader->verify(reader->entries()[i]);
      } catch (const ZipError&) {
        damaged.push_back(i);
      }
    }
    EXPECT_EQ(damaged, std::vector<std::size_t>{kDamaged});
  }
  ZipReader::open(path)->checkAhead();
}

// Entries too large for a thread's own check tools share one set for the
// process: while another thread holds it, they are streamed instead, and
// either way a sound entry passes and a damaged one is refused.
class LargeEntryCheckTest : public ZipArchiveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LargeEntryCheckTest, FindsTheDamageWhetherCheckedWholeOrStreamed) {
  const std::string content(kSharedWholeCheckFrom + 4096, 'p');
  std::string bytes = rawZip({{"sound.bin", content}, {"damaged.bin", content}}, RawLayout());
  const std::size_t directory = bytes.find(std::string("PK\x01\x02", 4));
  const std::size_t second = bytes.find(std::string("PK\x01\x02", 4), directory + 1);
  bytes[second + 16] = static_cast<char>(bytes[second + 16] ^ 0x55);
  const std::string path = temp_.file("large.zip");
  writeFile(path, bytes);
  const auto reader = ZipReader::open(path);
  ASSERT_EQ(reader->entries().size(), 2u);

  std::promise<void> taken;
  std::promise<void> done;
  std::thread holder;
  if (GetParam()) {
    holder = std::thread([&] {
      WholeEntryCheck held(reader->entries()[0]);
      EXPECT_TRUE(held);
      taken.set_value();
      done.get_future().wait();
    });
    taken.get_future().wait();
  }
  EXPECT_NO_THROW(reader->verify(reader->entries()[0]));
  EXPECT_THROW(reader->verify(reader->entries()[1]), ZipError);
  const auto fresh = ZipReader::open(path);
  EXPECT_EQ(fresh->read(fresh->entries()[0], 1u << 30), content);
  if (GetParam()) {
    done.set_value();
    holder.join();
  }
}

INSTANTIATE_TEST_SUITE_P(SharedTools, LargeEntryCheckTest, ::testing::Values(false, true),
                         [](const auto& param) { return std::string(param.param ? "Held" : "Free"); });

// Offsets in the one-entry archive above: the local header at 0, its CRC at
// 14, the compressed data at 35; the directory entry follows the data.
INSTANTIATE_TEST_SUITE_P(
    Damages, ZipDamageTest,
    ::testing::Values(DamageCase{"CutOff", [](std::string z) { return z.substr(0, z.size() / 2); }, true},
                      DamageCase{"NoEndRecord", [](std::string z) { return z.substr(0, z.size() - 22); },
                                 true},
                      DamageCase{"WrongCrc",
                                 [](std::string z) {
                                   const std::size_t at = z.find(std::string("PK\x01\x02", 4)) + 16;
                                   z[at] = static_cast<char>(z[at] ^ 0x55);
                                   return z;
                                 },
                                 false},
                      DamageCase{"StoredWithWrongCrc",
                                 [](std::string z) {
                                   const std::size_t at = z.find(std::string("PK\x01\x02", 4)) + 16;
                                   z[at] = static_cast<char>(z[at] ^ 0x55);
                                   return z;
                                 },
                                 false, true},
                      DamageCase{"LongerThanItsDirectorySays",
                                 [](std::string z) {
                                   const std::size_t at = z.find(std::string("PK\x01\x02", 4)) + 24;
                                   z[at] = static_cast<char>(z[at] - 3);
                                   return z;
                                 },
                                 false},
                      DamageCase{"DataBeyondTheDirectory",
                                 [](std::string z) {
                                   const std::size_t at = z.find(std::string("PK\x01\x02", 4)) + 20;
                                   z[at] = static_cast<char>(0x7f);
                                   z[at + 1] = static_cast<char>(0x7f);
                                   return z;
                                 },
                                 true},
                      DamageCase{"Encrypted",
                                 [](std::string z) {
                                   z[z.find(std::string("PK\x01\x02", 4)) + 8] = 1;
                                   return z;
                                 },
                                 true},
                      DamageCase{"UnknownMethod",
                                 [](std::string z) {
                                   z[z.find(std::string("PK\x01\x02", 4)) + 10] = 12;
                                   return z;
                                 },
                                 true},
                      DamageCase{"LocalHeaderOverwritten",
                                 [](std::string z) {
                                   z[0] = 'X';
                                   return z;
                                 },
                                 false}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld::engine::testing
