// A QtTest main that gives the test a home folder of its own: HOME and
// XDG_CONFIG_HOME point into a temporary folder (with a Desktop folder in it)
// before Qt starts, so the settings store writes a real file there and never
// touches the user's.
#pragma once

#include <QApplication>
#include <QDir>
#include <QtTest>

#include "tests/support/TempFolder.h"

namespace deckweld::test {

class TempHome {
 public:
  TempHome() {
    QDir(path()).mkpath(QStringLiteral("Desktop"));
    qputenv("HOME", path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (path() + QStringLiteral("/.config")).toUtf8());
    qunsetenv("XDG_DESKTOP_DIR");
  }
  QString path() const { return QString::fromStdString(dir_.root()); }
  QString configFile() const { return path() + QStringLiteral("/.config/Quenlow.conf"); }

 private:
  testsupport::TempFolder dir_{"deckweld-home"};
};

}  // namespace deckweld::test

#define DECKWELD_QTEST_MAIN_IN_TEMP_HOME(TestClass) \
  int main(int argc, char** argv) {                 \
    deckweld::test::TempHome home;                  \
    QApplication application(argc, argv);           \
    TestClass test(home);                           \
    return QTest::qExec(&test, argc, argv);         \
  }
