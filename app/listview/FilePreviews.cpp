#include "app/listview/FilePreviews.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/listview/PreviewTooltip.h"
#include "app/listview/ThumbnailImage.h"
#include "filelist/PreviewText.h"
#include "platform/PresentationPreview.h"

namespace deckweld {

namespace {

// Looks kept at most; past it the read ones are dropped and read again when
// hovered (a few kilobytes each, mostly the picture).
constexpr int kMaxLooks = 512;

QString readingTooltip() { return QString::fromUtf8(kPreviewReadingText); }

}  // namespace

FilePreviews::FilePreviews(const PresentationPreview& reader, QObject* parent)
    : QObject(parent), reader_(reader) {
  // Reading is mostly waiting for the disk; two at a time keep a list swept by
  // the pointer moving without crowding out the join.
  pool_.setMaxThreadCount(2);
}

FilePreviews::~FilePreviews() {
  pool_.clear();
  pool_.waitForDone();
}

FilePreviews::Stamp FilePreviews::stampOf(const QString& path) {
  namespace fs = std::filesystem;
  const fs::path file(path.toStdString());
  std::error_code error;
  Stamp stamp;
  stamp.size = fs::file_size(file, error);
  if (error) return {};
  const auto modified = fs::last_write_time(file, error);
  if (error) return {};
  stamp.exists = true;
  stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  return stamp;
}

QString FilePreviews::tooltip(const QString& path) {
  const Stamp stamp = stampOf(path);
  const auto found = looks_.constFind(path);
  if (found != looks_.constEnd() && found->stamp == stamp)
    return found->read ? found->tooltip : readingTooltip();
  start(path, stamp);
  return readingTooltip();
}

bool FilePreviews::isRead(const QString& path) const {
  const auto found = looks_.constFind(path);
  return found != looks_.constEnd() && found->read;
}

void FilePreviews::start(const QString& path, const Stamp& stamp) {
  if (looks_.size() >= kMaxLooks) looks_.removeIf([](const auto& look) { return look.value().read; });
  looks_.insert(path, Look{stamp, false, QString()});
  // The picture is decoded for the sharpest screen there is.
  const qreal ratio = std::max<qreal>(1, qApp->devicePixelRatio());
  pool_.start([this, path, stamp, ratio] {
    const PresentationFacts facts = reader_.read(path.toStdString());
    const QSize box(kThumbnailWidth, kThumbnailHeight);
    const QImage thumbnail = thumbnailImage(facts.thumbnail, box * ratio);
    const QString tooltip = previewTooltip(previewLines(facts), thumbnail, box);
    // Handed to the list's thread; the destructor waits for this read first,
    // so the object is whole when the call is queued.
    QMetaObject::invokeMethod(
        this, [this, path, stamp, tooltip] { arrive(path, stamp, tooltip); }, Qt::QueuedConnection);
  });
}

void FilePreviews::arrive(const QString& path, const Stamp& stamp, const QString& tooltip) {
  auto found = looks_.find(path);
  // The file changed again while it was read: the newer read counts.
  if (found == looks_.end() || !(found->stamp == stamp)) return;
  found->read = true;
  found->tooltip = tooltip;
  emit ready(path);
}

}  // namespace deckweld
