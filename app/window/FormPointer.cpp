#include "app/window/FormPointer.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

#include "platform/Failure.h"

namespace deckweld {

namespace {

constexpr long kInvalidPicture = 481;

// The hot spot of the first image of a cursor file: its directory entry keeps
// it where an icon keeps planes and bit count. (-1, -1) for anything else.
QPoint cursorHotSpot(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {-1, -1};
  const QByteArray head = in.read(6 + 16);
  if (head.size() < 22) return {-1, -1};
  const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
  const quint16 reserved = qFromLittleEndian<quint16>(bytes);
  const quint16 type = qFromLittleEndian<quint16>(bytes + 2);
  if (reserved != 0 || type != 2) return {-1, -1};
  return {qFromLittleEndian<quint16>(bytes + 6 + 4), qFromLittleEndian<quint16>(bytes + 6 + 6)};
}

}  // namespace

void FormPointer::setPointer(int value) {
  value_ = value;
  apply();
}

void FormPointer::loadImage(const std::string& file) {
  const QString path = QString::fromStdString(file);
  QPixmap picture;
  if (!picture.load(path)) throw Failure(kInvalidPicture, "Invalid picture");
  const QPoint hotSpot = cursorHotSpot(path);
  image_ = QCursor(picture, hotSpot.x(), hotSpot.y());
  hasImage_ = true;
  apply();
}

void FormPointer::apply() {
  switch (value_) {
    case Pointer::Hourglass:
      window_.setCursor(Qt::WaitCursor);
      break;
    case Pointer::Arrow:
      window_.setCursor(Qt::ArrowCursor);
      break;
    case Pointer::Custom:
      // Without the image the custom pointer shows nothing special.
      if (hasImage_) {
        window_.setCursor(image_);
      } else {
        window_.unsetCursor();
      }
      break;
    default:
      window_.unsetCursor();
      break;
  }
}

}  // namespace deckweld
