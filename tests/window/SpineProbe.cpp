// A second program for the window tests, run as a child process:
//   spine_probe read-setting KEY DEFAULT      prints the stored text of KEY
//   spine_probe write-setting KEY VALUE       stores VALUE under KEY
//   spine_probe close-during-join LOG FOLDER  starts the main window, joins two
//       entries into FOLDER and closes the window while the second one is
//       being appended; every step reached is appended to LOG.
//   spine_probe close-during-real-join FOLDER WHEN FILE...  joins FILE... into
//       FOLDER with the presentation engine and closes the window as soon as
//       the progress bar names WHEN as the file being joined.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "EngineWindow.h"
#include "FakeAutomation.h"
#include "FakeDialogs.h"
#include "TestPlatform.h"
#include "app/listview/FileListView.h"
#include "app/window/Form1.h"
#include "engine/Server.h"
#include "join/PowerPointJoin.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtSettingsStore.h"

namespace {

using namespace deckweld;

class Log {
 public:
  explicit Log(std::string path) : path_(std::move(path)) {}
  // Each line reaches the file at once: the process may end without notice.
  void line(const std::string& text) const {
    std::ofstream(path_, std::ios::app) << text << '\n' << std::flush;
  }

 private:
  std::string path_;
};

// Dialogs that answer OK and log what they were asked to show.
class LoggingDialogs : public test::FakeDialogs {
 public:
  explicit LoggingDialogs(const Log& log) : log_(log) {}
  MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                           const std::string& caption) override {
    log_.line("message " + text);
    return FakeDialogs::messageBox(text, buttons, icon, caption);
  }

 private:
  const Log& log_;
};

// The second entry closes the window and pumps events, as an append does.
class ClosingSteps : public JoinSteps {
 public:
  ClosingSteps(const Log& log, Form1& form) : log_(log), form_(form) {}
  EntryResult CreateTarget(const std::string& source, const std::string& target) override {
    log_.line("create " + source);
    std::ofstream(target) << "deck";
    return EntryResult{1, 1, true, false, {}};
  }
  EntryResult AppendTarget(const std::string& source, const std::string&) override {
    log_.line("append " + source);
    QTimer::singleShot(0, &form_, [this] { form_.close(); });
    pump_.pumpEvents();
    log_.line("append went on after the window closed");
    return EntryResult{1, 1, true, false, {}};
  }

 private:
  const Log& log_;
  Form1& form_;
  QtEventPump pump_;
};

int closeDuringJoin(const std::string& logFile, const std::string& folder) {
  Log log(logFile);
  LoggingDialogs dialogs(log);
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  test::FakeAutomationServer server;
  server.registerIn(registry);

  Form1 form({dialogs, settings, files, shell, registry});
  ClosingSteps steps(log, form);
  form.setJoinSteps(&steps);
  if (form.Form_Load() != StartupOutcome::Ready) return 3;
  form.show();
  form.platform().outputFolder.setText(folder + "/");
  form.listView1().addItem("/decks/a.pptx");
  form.listView1().addItem("/decks/b.pptx");
  form.listView1().addItem("/decks/c.pptx");
  log.line("start");
  QTimer::singleShot(0, &form, [&form] { form.pushButton(2).click(); });
  QApplication::exec();
  log.line("the event loop ended without the window ending the program");
  return 4;
}

int closeDuringRealJoin(const std::string& folder, const std::string& when,
                        const std::vector<std::string>& files) {
  test::EngineWindow<test::FakeDialogs> window;
  Form1& form = window.form;
  if (form.Form_Load() != StartupOutcome::Ready) return 3;
  form.show();
  form.platform().outputFolder.setText(folder);
  for (const std::string& file : files) form.listView1().addItem(file);
  // Looked at whenever the join pumps events.
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, &form, [&] {
    if (form.platform().progress.text() == std::string(kProcessingPrefix) + when) form.close();
  });
  closer.start();
  QTimer::singleShot(0, &form, [&form] { form.pushButton(2).click(); });
  QApplication::exec();
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "read-setting" && argc == 4) {
    const std::string value = QtSettingsStore().read("Quenlow", "Deckweld", argv[2], argv[3]);
    std::fwrite(value.data(), 1, value.size(), stdout);
    return 0;
  }
  if (mode == "write-setting" && argc == 4) {
    QtSettingsStore().write("Quenlow", "Deckweld", argv[2], argv[3]);
    return 0;
  }
  if (mode == "close-during-join" && argc == 4) return closeDuringJoin(argv[2], argv[3]);
  if (mode == "close-during-real-join" && argc >= 5)
    return closeDuringRealJoin(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  std::fputs(
      "usage: spine_probe read-setting KEY DEFAULT | write-setting KEY VALUE | close-during-join LOG "
      "FOLDER | close-during-real-join FOLDER WHEN FILE...\n",
      stderr);
  return 2;
}
