// The words of the look at a file that the list's tooltip shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/PreviewText.h"

namespace deckweld {
namespace {

using Kind = PresentationFacts::Kind;
using Lines = std::vector<std::string>;

// Fills only the fields the cases need. errorNumber and errorDescription keep their defaults, and
// with those the lines show no error.
PresentationFacts facts(Kind kind, int slides, std::int64_t width, std::int64_t height, std::uint64_t size) {
  PresentationFacts result;
  result.kind = kind;
  result.slides = slides;
  result.widthEmu = width;
  result.heightEmu = height;
  result.fileSize = size;
  return result;
}

// A slide count of -1 drops the Slides line while 0 keeps it, and a zero width drops the Page
// line. A kind line appears only for OpenDocument, 97-2003 and protected files.
TEST(PreviewTextTest, SaysWhatIsKnownOfEachKindOfFile) {
  PresentationFacts unreadable;
  // With an error set, the Cannot be read line alone is shown. The description follows after a
  // colon when there is one.
  unreadable.errorNumber = -2147467259;
  unreadable.errorDescription = "not a presentation";
  PresentationFacts unreadableWithoutReason;
  unreadableWithoutReason.errorNumber = 53;

  const struct {
    const char* name;
    PresentationFacts facts;
    Lines lines;
  } cases[] = {
      {"standard",
       facts(Kind::OpenXml, 12, 9144000, 6858000, 1258291),
       {"Slides: 12", "Page: 25.4 x 19.05 cm (4:3)", "File size: 1.2 MB"}},
      {"widescreen",
       facts(Kind::OpenXml, 1, 12192000, 6858000, 40000),
       {"Slides: 1", "Page: 33.87 x 19.05 cm (16:9)", "File size: 39 KB"}},
      {"no slides, no size", facts(Kind::OpenXml, 0, 0, 0, 900), {"Slides: 0", "File size: 900 bytes"}},
      {"odp",
       facts(Kind::OpenDocument, 4, 10080000, 5670000, 2048),
       {"OpenDocument presentation", "Slides: 4", "Page: 28 x 15.75 cm (16:9)", "File size: 2 KB"}},
      // Nothing that would need LibreOffice: no count, no page.
      {"97-2003",
       facts(Kind::Legacy97, -1, 0, 0, 3 << 20),
       {"PowerPoint 97-2003 presentation", "File size: 3 MB"}},
      {"97-2003 stating its count",
       facts(Kind::Legacy97, 7, 0, 0, 500000),
       {"PowerPoint 97-2003 presentation", "Slides: 7", "File size: 488 KB"}},
      {"protected",
       facts(Kind::PasswordProtected, -1, 0, 0, 10240),
       {"Password protected: cannot be joined", "File size: 10 KB"}},
      {"unreadable", unreadable, {"Cannot be read: not a presentation"}},
      {"unreadable without a reason", unreadableWithoutReason, {"Cannot be read"}},
  };
  // The case name is added to a failure so the failing row can be found.
  for (const auto& c : cases) EXPECT_EQ(previewLines(c.facts), c.lines) << c.name;
}

// Sizes are in EMU at 360000 per centimetre: 9144000 gives 25.4 and 12192000 gives 33.87. Values
// are rounded to two places, with trailing zeros dropped, as 28 and 20 show.
TEST(PreviewTextTest, NamesCommonShapesOnly) {
  const struct {
    std::int64_t width, height;
    const char* text;
  } cases[] = {
      {9144000, 6858000, "25.4 x 19.05 cm (4:3)"},
      {6858000, 9144000, "19.05 x 25.4 cm (3:4)"},
      {9144000, 5715000, "25.4 x 15.88 cm (16:10)"},
      {9144000, 5143500, "25.4 x 14.29 cm (16:9)"},
      // A4 paper as a slide size: no common ratio, no name.
      {9906000, 6858000, "27.52 x 19.05 cm"},
      {7200000, 7200000, "20 x 20 cm (1:1)"},
  };
  // Only 4:3, 3:4, 16:10, 16:9 and 1:1 are named here; 27.52 by 19.05 is about 1.44 and gets no
  // name.
  for (const auto& c : cases) EXPECT_EQ(pageSizeText(c.width, c.height), c.text);
}

// Each unit is 1024 of the one before: 1536 reads 1.5 KB, and 840000 is 820.3 KB, read as 820 KB.
// 1048575 is 1023.999 KB, which rounds to 1024 and so reads 1 MB. TB is the largest unit, so 4000
// TB stays in TB.
TEST(PreviewTextTest, FileSizesInTheUnitThatReadsBest) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0 bytes"},       {1, "1 byte"},        {1023, "1023 bytes"},      {1024, "1 KB"},
               {1536, "1.5 KB"},     {840000, "820 KB"},   {1048575, "1 MB"},         {1258291, "1.2 MB"},
               {5ull << 30, "5 GB"}, {3ull << 40, "3 TB"}, {4000ull << 40, "4000 TB"}};
  for (const auto& c : cases) EXPECT_EQ(fileSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace deckweld
