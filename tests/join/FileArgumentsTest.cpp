// How deckweld-join reads a FILE argument: a name that exists is a file, '@'
// and all; any other is split at its last '@' into a file and its ranges.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "console/FileArguments.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/support/TempFolder.h"

namespace deckweld {
namespace {

// In a folder holding x.pptx, x.pptx@3 and a@b.pptx.
struct SplitCase {
  const char* name;
  std::string argument;
  std::string path;
  std::optional<std::string> ranges;
};

class FileArgumentSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(FileArgumentSplit, NamesTheFileAndItsRanges) {
  const testsupport::TempFolder temp{"deckweld-arguments"};
  for (const char* name : {"x.pptx", "x.pptx@3", "a@b.pptx"}) std::ofstream(temp.path() / name) << "deck";
  PosixFileSystem files;
  const std::string root = temp.root() + "/";
  const FileArgument split = splitFileArgument(files, root + GetParam().argument);
  EXPECT_EQ(split.path, root + GetParam().path);
  EXPECT_EQ(split.ranges, GetParam().ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, FileArgumentSplit,
    testing::Values(SplitCase{"AFile", "x.pptx", "x.pptx", std::nullopt},
                    SplitCase{"AFileWithRanges", "x.pptx@1-2,5", "x.pptx", "1-2,5"},
                    SplitCase{"AnExistingNameWithAnAt", "x.pptx@3", "x.pptx@3", std::nullopt},
                    SplitCase{"TheSameSlideWrittenAsARange", "x.pptx@3-3", "x.pptx", "3-3"},
                    SplitCase{"AnAtInTheFileName", "a@b.pptx", "a@b.pptx", std::nullopt},
                    SplitCase{"AnAtInTheFileNameWithRanges", "a@b.pptx@-1", "a@b.pptx", "-1"},
                    SplitCase{"NoRangesAfterTheAt", "x.pptx@", "x.pptx", ""},
                    SplitCase{"AMissingFile", "y.pptx@2", "y.pptx", "2"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace deckweld
