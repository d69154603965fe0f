/*
 * Draws the program's pointers and icon with QPainter on a transparent canvas and returns them as
 * straight-alpha ARGB32 images. handPointer works on a fixed 32-pixel grid. dragPointer draws in
 * 32 units and applicationIcon in 128 units, each scaled to the pixel size asked for.
 */
#include "tools/make-images/PointerImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace deckweld::resources {

namespace {

QImage transparent(int w, int h) {
  // Painting happens in the premultiplied format, and each drawing function converts to ARGB32 at
  // its end. The fill leaves every pixel that is not painted fully transparent.
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QPainterPath rounded(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath p;
  p.addRoundedRect(QRectF(x, y, w, h), r, r);
  return p;
}

}  // namespace

QImage handPointer() {
  QImage image = transparent(32, 32);
  // A pointing hand: the index finger up, three fingers folded, the thumb
  // reaching out to the left.
  QPainterPath hand = rounded(8.5, 1.5, 5, 17, 2.5);
  hand = hand.united(rounded(13.5, 10.5, 4.5, 9, 2.2));
  hand = hand.united(rounded(17.5, 11.5, 4.5, 8.5, 2.2));
  hand = hand.united(rounded(21.5, 12.5, 4.5, 8, 2.2));
  hand = hand.united(rounded(8.5, 16.5, 17.5, 12.5, 4));
  QPainterPath thumb = rounded(0, 0, 9, 5, 2.5);
  // Qt applies these steps in reverse order, so the thumb is first rotated 35 degrees about its
  // own corner at (0, 0) and then moved to (3, 15).
  thumb = QTransform().translate(3, 15).rotate(35).map(thumb);
  // simplified merges the overlapping pieces into one outline, so the pen strokes only the hand's
  // outer edge and not the places where fingers and palm overlap.
  hand = hand.united(thumb).simplified();

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1.3));
  painter.setBrush(Qt::white);
  painter.drawPath(hand);
  // The joints of the folded fingers.
  painter.setPen(QPen(Qt::black, 1));
  // The half-pixel x values centre each one-pixel line on a pixel column, so a line at 13.5 fills
  // column 13 instead of smearing over two columns.
  painter.drawLine(QPointF(13.5, 16), QPointF(13.5, 19));
  painter.drawLine(QPointF(17.7, 16.5), QPointF(17.7, 19.5));
  painter.drawLine(QPointF(21.7, 17), QPointF(21.7, 20));
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage dragPointer(int size) {
  QImage image = transparent(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Every coordinate below is in 32 units; at size 16 each unit is half a pixel.
  painter.scale(size / 32.0, size / 32.0);
  // A page with a folded corner...
  QPainterPath page;
  page.moveTo(4.5, 3.5);
  page.lineTo(15.5, 3.5);
  page.lineTo(20.5, 8.5);
  page.lineTo(20.5, 28.5);
  page.lineTo(4.5, 28.5);
  page.closeSubpath();
  painter.setPen(QPen(Qt::black, 1.3));
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  // These two lines draw the fold where the path cuts the corner from (15.5, 3.5) to (20.5, 8.5).
  painter.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 8.5));
  painter.drawLine(QPointF(15.5, 8.5), QPointF(20.5, 8.5));
  painter.setPen(QPen(QColor(0x2F, 0x55, 0x97), 1.5));
  // The four text lines sit at y 12.5, 16.5, 20.5 and 24.5.
  for (int i = 0; i < 4; ++i) painter.drawLine(QPointF(7.5, 12.5 + 4 * i), QPointF(17.5, 12.5 + 4 * i));
  // ...beside an arrow up and down: the entry moves within the list.
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(QColor(0xF4, 0x7B, 0x20));
  QPainterPath arrow;
  // The arrow has two heads: its tips are at y 2.5 and 29.5, each head is 9 units wide and the
  // shaft runs from x 25 to 28.
  arrow.moveTo(26.5, 2.5);
  arrow.lineTo(31, 9);
  arrow.lineTo(28, 9);
  arrow.lineTo(28, 22);
  arrow.lineTo(31, 22);
  arrow.lineTo(26.5, 29.5);
  arrow.lineTo(22, 22);
  arrow.lineTo(25, 22);
  arrow.lineTo(25, 9);
  arrow.lineTo(22, 9);
  arrow.closeSubpath();
  painter.drawPath(arrow);
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage applicationIcon(int size) {
  QImage image = transparent(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 128.0, size / 128.0);
  // Two slides overlapping, joined by a seam of stitches.
  auto slide = [&painter](qreal x, qreal y, QColor top, QColor bottom) {
    QLinearGradient fill(0, y, 0, y + 62);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x30), 3));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(x, y, 84, 62), 8, 8);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x + 14, y + 18), QPointF(x + 58, y + 18));
    painter.setPen(QPen(QColor(255, 255, 255, 160), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x + 14, y + 32), QPointF(x + 68, y + 32));
    painter.drawLine(QPointF(x + 14, y + 44), QPointF(x + 48, y + 44));
  };
  // The second slide is drawn after the first, so it lies on top of it where they overlap, from x
  // 36 to 92 and from y 54 to 74.
  slide(8, 12, QColor(0x3A, 0x7B, 0xD5), QColor(0x1D, 0x3E, 0x8A));
  slide(36, 54, QColor(0xF7, 0x9D, 0x3C), QColor(0xC4, 0x4D, 0x12));
  painter.setPen(QPen(QColor(0x20, 0x20, 0x30), 4, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 4; ++i) {
    // The stitches start at x 42, 54, 66 and 78 and run from y 66 to 78, so each one crosses the
    // first slide's lower edge at y 74.
    const qreal x = 42 + 12 * i;
    painter.drawLine(QPointF(x, 66), QPointF(x + 8, 78));
  }
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace deckweld::resources
