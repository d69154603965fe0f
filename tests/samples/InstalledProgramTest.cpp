// The program as cmake --install lays it out: the executables, the pointer
// images and the samples side by side. The installed window finds its samples
// (it records them at its first start), and the installed deckweld-join joins
// them into a joined.ppt whose pages LibreOffice draws like the samples' own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QSettings>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/WindowControls.h"
#include "samples/SampleScrambler.h"
#include "tests/support/LibreOfficeRender.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

class NoEvents : public EventPump {
 public:
  void pumpEvents() override {}
};

pid_t start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  if (!text.empty()) parts.push_back(text.substr(from));
  return parts;
}

// Pages of a PDF as small pictures, through pdftoppm.
std::vector<QImage> pages(const fs::path& pdf, const fs::path& folder) {
  fs::create_directories(folder);
  const std::string command =
      "pdftoppm -r 24 -png '" + pdf.string() + "' '" + (folder / "page").string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<QImage> images;
  for (const auto& file : files)
    images.push_back(QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32));
  return images;
}

double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double total = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return total / (3.0 * a.width() * a.height());
}

TEST(InstalledProgram, FindsItsFilesAndJoinsItsSamplesAsTheyLook) {
  const fs::path root = fs::temp_directory_path() / ("deckweld-install-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path prefix = root / "prefix";
  const std::string install = std::string(DECKWELD_CMAKE_COMMAND) + " --install '" + DECKWELD_BINARY_DIR +
                              "' --prefix '" + prefix.string() + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);

  // The programs and their own files side by side in lib/deckweld, the
  // programs reached from bin/ through links.
  const fs::path bin = prefix / "bin";
  const fs::path programFolder = prefix / "lib" / "deckweld";
  for (const char* file : {"deckweld", "deckweld-join", "HAND-M.CUR", "drag.ico"}) {
    EXPECT_TRUE(fs::is_regular_file(programFolder / file)) << file;
  }
  for (const char* program : {"deckweld", "deckweld-join"}) {
    EXPECT_TRUE(fs::is_symlink(bin / program)) << program;
    EXPECT_EQ(fs::canonical(bin / program), fs::canonical(programFolder / program)) << program;
  }
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/applications/example.deckweld.Deckweld.desktop"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/kio/servicemenus/deckweld-join-with.desktop"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/128x128/apps/deckweld.png"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/deckweld.svg"));

  // The installed window's first start records the samples beside it.
  const fs::path home = root / "home";
  fs::create_directories(home / "Desktop");
  const pid_t window = start({(bin / "deckweld").string()},
                             {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                              "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"});
  ASSERT_GT(window, 0);
  const fs::path config = home / ".config" / "Quenlow.conf";
  std::string snapshot;
  for (int i = 0; i < 200 && snapshot.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!fs::exists(config)) continue;
    QSettings settings(QString::fromStdString(config.string()), QSettings::IniFormat);
    snapshot = settings.value(QStringLiteral("Deckweld/Snapshot")).toByteArray().toStdString();
  }
  kill(window, SIGKILL);
  finish(window);
  ASSERT_FALSE(snapshot.empty()) << "the window recorded no samples";
  NoEvents events;
  const auto samples = split(UnscrambleText(events, snapshot, kSampleListKey), '|');
  ASSERT_GE(samples.size(), 4u);
  for (const auto& sample : samples) {
    EXPECT_EQ(fs::path(sample).parent_path(), programFolder / "Samples");
    EXPECT_TRUE(fs::is_regular_file(sample)) << sample;
  }

  // The installed deckweld-join joins them all (Open XML, LibreOffice kept away).
  fs::create_directories(root / "out");
  fs::create_directories(root / "no-office");
  std::vector<std::string> join = {(bin / "deckweld-join").string(), "--out", (root / "out").string()};
  join.insert(join.end(), samples.begin(), samples.end());
  ASSERT_EQ(finish(start(join, {"PATH=" + (root / "no-office").string(), "HOME=" + home.string()})), 0);
  const std::string joined = (root / "out" / "joined.ppt").string();

  if (!testsupport::haveLibreOffice() || std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
  }
  std::vector<std::string> documents = samples;
  documents.push_back(joined);
  ASSERT_TRUE(testsupport::convertWithLibreOffice(documents, "pdf", root / "pdf"));
  std::vector<QImage> expected;
  for (const auto& sample : samples) {
    const auto own = pages(root / "pdf" / (fs::path(sample).stem().string() + ".pdf"),
                           root / "png" / fs::path(sample).stem());
    expected.insert(expected.end(), own.begin(), own.end());
  }
  const auto actual = pages(root / "pdf" / "joined.pdf", root / "png" / "joined");
  ASSERT_EQ(actual.size(), expected.size());
  // The same slides drawn by the same renderer differ only where a gradient
  // of an appended slide became a picture of itself (resampled) and where
  // anti-aliasing falls differently: a few levels on average (up to about 8
  // for a path gradient, which LibreOffice draws in visible rings and the
  // picture does not). A lost background, a wrong colour scheme or a slide
  // out of order costs tens.
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_LT(meanDifference(actual[i], expected[i]), 10.0) << "page " << i + 1;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace deckweld
