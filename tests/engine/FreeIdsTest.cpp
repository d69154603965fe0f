// Handing out the ids of a range: above the highest while there is room,
// then any free id below it, and nothing only once every id is taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/model/FreeIds.h"

namespace deckweld::engine {
namespace {

struct FreeIdsCase {
  const char* name;
  std::uint64_t first;
  std::uint64_t last;
  std::vector<std::uint64_t> taken;  // the ids in use when the ids are handed out
  int wanted;                        // how many to ask for
  std::vector<std::uint64_t> handedOut;
  bool runsOut;  // whether the last request finds no id
};

class FreeIdsTest : public ::testing::TestWithParam<FreeIdsCase> {};

TEST_P(FreeIdsTest, HandsOutEveryFreeIdOnceAndRunsOutOnlyWhenAllAreTaken) {
  const FreeIdsCase& c = GetParam();
  FreeIds ids(c.first, c.last);
  std::uint64_t highest = 0;
  for (std::uint64_t id : c.taken) highest = std::max(highest, id);
  ids.startAbove(highest);
  int gathered = 0;
  auto gather = [&](std::unordered_set<std::uint64_t>& taken) {
    ++gathered;
    taken.insert(c.taken.begin(), c.taken.end());
  };
  std::vector<std::uint64_t> handedOut;
  bool ranOut = false;
  for (int i = 0; i < c.wanted; ++i) {
    const std::optional<std::uint64_t> id = ids.take(gather);
    if (!id) {
      ranOut = true;
      break;
    }
    handedOut.push_back(*id);
  }
  EXPECT_EQ(handedOut, c.handedOut);
  EXPECT_EQ(ranOut, c.runsOut);
  EXPECT_LE(gathered, 1) << "the ids in use are gathered once";
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FreeIdsTest,
    ::testing::Values(
        FreeIdsCase{"RoomAboveTheHighest", 256, 2147483647, {256, 300}, 3, {301, 302, 303}, false},
        FreeIdsCase{"HighestAtTheTopWrapsToTheLowestFree",
                    256,
                    2147483647,
                    {2147483646, 2147483647},
                    3,
                    {256, 257, 258},
                    false},
        FreeIdsCase{"GapsBelowAreFilled", 1, 6, {1, 3, 6}, 3, {2, 4, 5}, false},
        FreeIdsCase{"TheLastFreeIdIsHandedOutThenNone", 1, 4, {1, 2, 4}, 2, {3}, true},
        FreeIdsCase{"AFullRangeHasNone", 10, 12, {10, 11, 12}, 1, {}, true},
        FreeIdsCase{"AnEmptyStartCountsFromTheFirst",
                    2147483648u,
                    4294967295u,
                    {},
                    2,
                    {2147483648u, 2147483649u},
                    false},
        FreeIdsCase{"TheTopOfTheMasterRangeWraps",
                    2147483648u,
                    4294967295u,
                    {2147483648u, 4294967295u},
                    2,
                    {2147483649u, 2147483650u},
                    false}),
    [](const ::testing::TestParamInfo<FreeIdsCase>& testCase) { return std::string(testCase.param.name); });

// A change taken back frees the ids it was given: they are handed out again.
TEST(FreeIdsRollBack, IdsOfAChangeTakenBackAreHandedOutAgain) {
  FreeIds ids(1, 4);
  ids.startAbove(4);
  std::set<std::uint64_t> inUse = {1, 4};
  auto gather = [&](std::unordered_set<std::uint64_t>& taken) { taken.insert(inUse.begin(), inUse.end()); };
  const std::uint64_t before = ids.next();
  EXPECT_EQ(ids.take(gather), std::optional<std::uint64_t>(2));
  ids.restoreNext(before);
  ids.forgetTaken();
  EXPECT_EQ(ids.take(gather), std::optional<std::uint64_t>(2));
  inUse.insert(2);
  EXPECT_EQ(ids.take(gather), std::optional<std::uint64_t>(3));
  EXPECT_EQ(ids.take(gather), std::nullopt);
}

}  // namespace
}  // namespace deckweld::engine
