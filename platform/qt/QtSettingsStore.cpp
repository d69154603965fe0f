/*
 * Keeps text settings in an INI file per application, opening a new QSettings for each read or
 * write. Writes go through storedForm, which stores either a string or raw bytes, and reads go
 * back through textOf, which undoes that choice, so any byte sequence comes back as it was
 * written. A write throws when the file could not be synced.
 */
#include "platform/qt/QtSettingsStore.h"

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringDecoder>
#include <QVariant>

#include "platform/Failure.h"

namespace deckweld {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The file of one application name in the user's configuration folder.
QString storeFile(const std::string& app) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
         qs(app) + QStringLiteral(".conf");
}

// Text that is not valid UTF-8 (the scrambled sample list may hold any byte)
// is kept as bytes, so that it reads back exactly as written.
QVariant storedForm(const std::string& value) {
  // Stateless decoding followed by an error check is what detects invalid UTF-8; on error the raw
  // bytes are stored instead of a lossy string.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(QByteArrayView(value.data(), static_cast<qsizetype>(value.size())));
  if (decoder.hasError()) return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
  return text;
}

std::string textOf(const QVariant& stored) {
  // Values written as bytes come back from QSettings as a QByteArray, so they are copied out byte
  // for byte rather than converted from text.
  if (stored.typeId() == QMetaType::QByteArray) {
    const QByteArray bytes = stored.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return stored.toString().toStdString();
}

}  // namespace

std::string QtSettingsStore::read(const std::string& app, const std::string& section, const std::string& key,
                                  const std::string& defaultValue) {
  QSettings settings(storeFile(app), QSettings::IniFormat);
  settings.beginGroup(qs(section));
  // A missing key gives the caller's default; a key that exists with empty text gives empty text,
  // not the default.
  if (!settings.contains(qs(key))) return defaultValue;
  return textOf(settings.value(qs(key)));
}

void QtSettingsStore::write(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) {
  QSettings settings(storeFile(app), QSettings::IniFormat);
  settings.beginGroup(qs(section));
  settings.setValue(qs(key), storedForm(value));
  // Sync forces the file write now, so that status() tells whether it succeeded.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw Failure(ErrorNumber::PermissionDenied, standardDescription(ErrorNumber::PermissionDenied) + ": " +
                                                     settings.fileName().toStdString());
  }
}

}  // namespace deckweld
