/*
 * Tests the path helpers. These cover collapsing doubled separators under Windows and slash rules,
 * taking the file name after the last separator, and naming joined.ppt inside a typed output
 * folder. The parameterised cases fix exactly how runs of separators shrink, which differs between
 * the start of a path and its middle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeWindow.h"
#include "core/PathHelpers.h"

namespace deckweld {
namespace {

struct CollapseCase {
  const char* input;
  const char* expected;
};

class CollapseWindows : public testing::TestWithParam<CollapseCase> {};

TEST_P(CollapseWindows, KeepsTheWindowsRules) {
  EXPECT_EQ(collapseSeparators(GetParam().input, PathStyle::windows()), GetParam().expected);
}

// A run inside the path has each pair folded to one: two become one, three become two, four become
// two. A leading run, however long, becomes the two of a network path, and a single leading
// backslash is doubled.
INSTANTIATE_TEST_SUITE_P(Examples, CollapseWindows,
                         testing::Values(CollapseCase{"C:\\Decks\\\\a.ppt", "C:\\Decks\\a.ppt"},
                                         CollapseCase{"C:\\Decks\\\\\\a.ppt", "C:\\Decks\\\\a.ppt"},
                                         CollapseCase{"C:\\\\\\\\a", "C:\\\\a"},
                                         CollapseCase{"\\\\server\\share\\\\a.ppt",
                                                      "\\\\server\\share\\a.ppt"},
                                         CollapseCase{"\\single", "\\\\single"},
                                         CollapseCase{"\\\\\\\\\\", "\\\\"}, CollapseCase{"", ""}));

class CollapsePosix : public testing::TestWithParam<CollapseCase> {};

// Here a leading run becomes one slash, as "///" becomes "/". Inside the path, pairs fold as in
// the Windows rules, so "/a///b" becomes "/a//b".
TEST_P(CollapsePosix, LeadingRunBecomesOneSlash) {
  EXPECT_EQ(CollapseBackslashes(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, CollapsePosix,
                         testing::Values(CollapseCase{"/home/u//joined.ppt", "/home/u/joined.ppt"},
                                         CollapseCase{"//home/u/joined.ppt", "/home/u/joined.ppt"},
                                         CollapseCase{"///", "/"}, CollapseCase{"/a///b", "/a//b"},
                                         CollapseCase{"relative//x", "relative/x"}, CollapseCase{"", ""}));

// GetFileName splits at '/', and fileNamePart takes the separator as an argument. A path that ends
// in a separator has an empty file name.
TEST(GetFileName, TakesTheTextAfterTheLastSeparator) {
  EXPECT_EQ(GetFileName("/a/b/deck.pptx"), "deck.pptx");
  EXPECT_EQ(GetFileName("deck.pptx"), "deck.pptx");
  EXPECT_EQ(GetFileName("/a/b/"), "");
  EXPECT_EQ(fileNamePart("C:\\x\\y.ppt", '\\'), "y.ppt");
}

// The output file is joined.ppt directly in the folder, whether or not the
// folder was typed with a trailing separator; collapsed, both forms are one path.
TEST(OutputFileIn, NamesJoinedPptInTheFolderAsTyped) {
  for (const std::string folder : {"/home/u/Desktop", "/home/u/Desktop/"}) {
    const std::string output = outputFileIn(folder);
    EXPECT_EQ(GetFileName(output), "joined.ppt") << folder;
    // The output starts with the folder exactly as typed; only after collapsing, or lexical
    // normalising, do the two forms give one path.
    EXPECT_EQ(output.rfind(folder, 0), 0u) << folder;
    EXPECT_EQ(CollapseBackslashes(output), "/home/u/Desktop/joined.ppt") << folder;
  }
  EXPECT_EQ(std::filesystem::path(outputFileIn("/home/u/Desktop/")).lexically_normal(),
            std::filesystem::path("/home/u/Desktop/joined.ppt"));
}

}  // namespace
}  // namespace deckweld
