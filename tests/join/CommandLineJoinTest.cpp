// deckweld-join run as a user runs it: a separate process, its messages read
// from standard error, its exit status and its joined.ppt checked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

extern char** environ;

namespace deckweld {
namespace {

namespace fs = std::filesystem;

struct JoinRun {
  int status = -1;
  std::string errors;
};

JoinRun runJoin(const std::vector<std::string>& arguments, const std::string& path) {
  const fs::path errors = fs::temp_directory_path() / ("deckweld-join-stderr-" + std::to_string(getpid()));
  std::vector<std::string> all = {std::string(DECKWELD_BINARY_DIR) + "/bin/deckweld-join"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string pathVariable = "PATH=" + path;
  std::string home = "HOME=" + fs::temp_directory_path().string();
  std::vector<char*> envp = {pathVariable.data(), home.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  JoinRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errors);
  std::ostringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  fs::remove(errors);
  return run;
}

using testsupport::slideCount;

class CommandLineJoin : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("deckweld-cli-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "no-libreoffice");
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string deck(const std::string& name, int slides) {
    deckbuilder::DeckBuilder builder(name);
    for (int i = 0; i < slides; ++i) builder.addSlide({});
    const std::string path = (folder / (name + ".pptx")).string();
    builder.save(path);
    return path;
  }
  // LibreOffice kept away: joined.ppt is written in the Open XML format.
  std::string noOffice() const { return (folder / "no-libreoffice").string(); }

  fs::path folder;
};

TEST_F(CommandLineJoin, JoinsTheFilesInTheOrderGivenAndSaysDone) {
  const std::string a = deck("Alpha", 2);
  const std::string b = deck("Beta", 3);
  const JoinRun run = runJoin({"--out", (folder / "out").string(), a, b}, noOffice());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, " 50% Processing: Alpha.pptx\n100% Processing: Beta.pptx\nDone.\n");
  const std::string output = (folder / "out" / "joined.ppt").string();
  EXPECT_EQ(slideCount(output), 5);
  EXPECT_TRUE(testsupport::checkPackage(output).empty());
}

TEST_F(CommandLineJoin, ExitsWithOneAndTheJoinFailedMessageWhenNoOutputCouldBeMade) {
  const std::string missing = (folder / "missing.pptx").string();
  const JoinRun run = runJoin({"--out", (folder / "out").string(), missing}, noOffice());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Application Error: "), std::string::npos);
  EXPECT_NE(run.errors.find("in Tarnvale2021/08/31.Powerpoint1.CreateTarget at line 110\n\n"
                            "Please email screenshot of this message to support@deckweld.example\n"),
            std::string::npos);
  const std::string failed =
      "Join failed. Please email support@deckweld.example a screenshot of this message if you have any questions.\n";
  ASSERT_GE(run.errors.size(), failed.size());
  EXPECT_EQ(run.errors.substr(run.errors.size() - failed.size()), failed);
  EXPECT_FALSE(fs::exists(folder / "out" / "joined.ppt"));
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;  // "OUT" stands for the output folder
  int status;
  std::string message;
};

class CommandLineRefusals : public CommandLineJoin, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CommandLineRefusals, SaysWhyAndMakesNothing) {
  std::vector<std::string> arguments;
  for (const auto& a : GetParam().arguments) arguments.push_back(a == "OUT" ? (folder / "out").string() : a);
  const JoinRun run = runJoin(arguments, noOffice());
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(folder / "out" / "joined.ppt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefusals,
    testing::Values(RefusalCase{"NoFiles", {"--out", "OUT"}, 1, "No files added.\n"},
                    RefusalCase{"MissingFolder", {"--out", "/nonexistent/folder", "x.pptx"}, 1,
                                "Folder does not exist. Please select another folder.\n"},
                    RefusalCase{"NoOutOption", {"x.pptx"}, 2, "--out FOLDER is missing"},
                    RefusalCase{"UnknownOption", {"--frobnicate", "--out", "OUT"}, 2, "unknown option --frobnicate"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace deckweld
