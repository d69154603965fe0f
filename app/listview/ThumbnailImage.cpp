#include "app/listview/ThumbnailImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/PresentationPreview.h"

namespace deckweld {

QImage thumbnailImage(const std::string& bytes, QSize box) {
  if (bytes.empty() || bytes.size() > kMaxThumbnailBytes) return {};
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The header alone says how large the picture claims to be.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return {};
  if (static_cast<qint64>(size.width()) * size.height() > kMaxThumbnailPixels) return {};
  if (size.width() > box.width() || size.height() > box.height())
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
  QImage image = reader.read();
  // Some formats ignore the scaled size; the result fits the box all the same.
  if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
    image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

}  // namespace deckweld
