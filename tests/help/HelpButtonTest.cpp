// The Help message: its text, buttons and caption, and that it leaves the list
// alone.
#include <gtest/gtest.h>

#include "TestPlatform.h"
#include "help/HelpButton.h"

namespace deckweld {
namespace {

TEST(HelpButton, ShowsWhichFilesTheJoinTakes) {
  test::TestPlatform t;
  t.list.addItem("/tmp/a.pptx");
  showHelp(t.platform);
  ASSERT_EQ(t.dialogs.messages.size(), 1u);
  EXPECT_EQ(t.dialogs.messages[0].text,
            "This program works with PowerPoint Presentations like .ppt and .pptx but not PowerPoint Shows "
            "like .pps");
  EXPECT_EQ(t.dialogs.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(t.dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(t.dialogs.messages[0].caption, "Deckweld");
  EXPECT_EQ(t.list.count(), 1);
}

}  // namespace
}  // namespace deckweld
