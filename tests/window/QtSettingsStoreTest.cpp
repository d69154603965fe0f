/*
 * Checks that QtSettingsStore reads and writes text under an organization, a section and a key in
 * the user's config file inside a temporary home. init deletes that file before every test, so
 * each one starts with no stored values. runProbe starts the companion spine_probe program from
 * the test's own folder to read or write the same settings, which shows that a value round-trips
 * across processes, not just within one store object. A failed write is expected to throw a
 * Failure with a number.
 */
#include <unistd.h>

#include <QFile>
#include <QProcess>

#include "TempHome.h"
#include "platform/Failure.h"
#include "platform/qt/QtSettingsStore.h"

using namespace deckweld;

class QtSettingsStoreTest : public QObject {
  Q_OBJECT

 public:
  explicit QtSettingsStoreTest(test::TempHome& home) : home_(home) {}

 private slots:
  // Runs before every test function, so values written by one test never reach the next.
  void init() { QFile::remove(home_.configFile()); }
  void missingKeyReadsTheReadersDefault();
  void emptyTextReadsBackEmpty();
  void valuesComeBackAsWritten_data();
  void valuesComeBackAsWritten();
  void valuesLiveInTheUsersConfigFile();
  void anotherRunSeesTheValues();
  void aFolderThatCannotBeWrittenFailsTheWrite();

 private:
  QByteArray runProbe(const QStringList& arguments) {
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/spine_probe"), arguments);
    // A timeout or a nonzero exit returns marker text, so the comparison that follows fails and
    // shows why.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return "<probe failed>";
    return probe.readAllStandardOutput();
  }

  test::TempHome& home_;
  QtSettingsStore store_;
};

void QtSettingsStoreTest::missingKeyReadsTheReadersDefault() {
  QCOMPARE(store_.read("Quenlow", "Deckweld", "Extension", "ppt"), std::string("ppt"));
  // An empty default is returned as an empty string.
  QCOMPARE(store_.read("Quenlow", "Deckweld", "Extension", ""), std::string());
  // A key of another section is another key.
  store_.write("Quenlow", "Other", "Extension", "odp");
  QCOMPARE(store_.read("Quenlow", "Deckweld", "Extension", "ppt"), std::string("ppt"));
}

void QtSettingsStoreTest::emptyTextReadsBackEmpty() {
  store_.write("Quenlow", "Deckweld", "Text1", "");
  // A stored empty string must win over the default, so an empty value is kept apart from a
  // missing one.
  QCOMPARE(store_.read("Quenlow", "Deckweld", "Text1", "/home/someone/Desktop/"), std::string());
}

void QtSettingsStoreTest::valuesComeBackAsWritten_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::newRow("folder") << QByteArray("/home/someone/Desktop/");
  QTest::newRow("comma") << QByteArray("/srv/a, b/");
  QTest::newRow("semicolon") << QByteArray("/srv/a;b/");
  // These rows hold characters that config-file syntax treats specially, so each must be stored in
  // a way that reads back byte for byte.
  QTest::newRow("at sign first") << QByteArray("@ByteArray(x)");
  QTest::newRow("blanks around") << QByteArray("  spaced  ");
  QTest::newRow("quotes") << QByteArray("say \"so\"");
  QTest::newRow("backslashes") << QByteArray("C:\\Users\\x\\");
  QTest::newRow("equals and brackets") << QByteArray("[a]=b");
  QTest::newRow("line breaks") << QByteArray("one\r\ntwo\rthree\nfour");
  QTest::newRow("not latin") << QByteArray("/home/åsa/Рабочий стол/桌面/");
  QTest::newRow("the text False") << QByteArray("False");
  QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
  QTest::newRow("bytes that are not UTF-8") << QByteArray("\xff\xfe\x80 \x01\x7f end");
}

void QtSettingsStoreTest::valuesComeBackAsWritten() {
  QFETCH(QByteArray, value);
  const std::string text(value.constData(), static_cast<std::size_t>(value.size()));
  store_.write("Quenlow", "Deckweld", "Snapshot", text);
  // The value must come back from this store and also, as raw stdout bytes, from the probe
  // process.
  QCOMPARE(store_.read("Quenlow", "Deckweld", "Snapshot", "<missing>"), text);
  // Read by a second program too.
  QCOMPARE(
      runProbe({QStringLiteral("read-setting"), QStringLiteral("Snapshot"), QStringLiteral("<missing>")}),
      value);
}

void QtSettingsStoreTest::valuesLiveInTheUsersConfigFile() {
  store_.write("Quenlow", "Deckweld", "LastFolderDot", "/srv/out");
  QFile file(home_.configFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  QVERIFY2(content.contains("[Deckweld]\n"), content.constData());
  // The value is expected as a plain line under its section header, with no quoting for a simple
  // path.
  QVERIFY2(content.contains("LastFolderDot=/srv/out\n"), content.constData());
}

void QtSettingsStoreTest::anotherRunSeesTheValues() {
  store_.write("Quenlow", "Deckweld", "LastFolder", "/srv/first");
  // An empty QString argument makes the probe's default the empty string.
  QCOMPARE(runProbe({QStringLiteral("read-setting"), QStringLiteral("LastFolder"), QString()}),
           QByteArray("/srv/first"));
  QCOMPARE(runProbe({QStringLiteral("read-setting"), QStringLiteral("Extension"), QStringLiteral("ppt")}),
           QByteArray("ppt"));
  // The last write wins, whichever program made it.
  QCOMPARE(runProbe({QStringLiteral("write-setting"), QStringLiteral("LastFolder"),
                     QStringLiteral("/srv/second")}),
           QByteArray());
  // The store must see a value that another process wrote after its own write.
  QCOMPARE(store_.read("Quenlow", "Deckweld", "LastFolder", ""), std::string("/srv/second"));
}

void QtSettingsStoreTest::aFolderThatCannotBeWrittenFailsTheWrite() {
  if (::geteuid() == 0) QSKIP("permissions do not stop root");
  const QString config = home_.path() + QStringLiteral("/.config");
  QDir().mkpath(config);
  // With write permission removed, nothing can be created or replaced in the config folder.
  QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  long number = 0;
  try {
    store_.write("Quenlow", "Deckweld", "Text1", "/srv/out/");
  } catch (const Failure& failure) {
    number = failure.number();
  }
  // Permissions are restored before the comparison, because a failing QCOMPARE returns at once and
  // would leave the folder unwritable.
  QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QCOMPARE(number, 70L);
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(QtSettingsStoreTest)
#include "QtSettingsStoreTest.moc"
