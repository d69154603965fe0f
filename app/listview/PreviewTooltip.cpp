/*
 * Builds the tooltip's rich text: the fact lines, HTML-escaped and joined by breaks inside one
 * paragraph that never wraps, then the thumbnail, when there is one, as an inline PNG data URL.
 */
#include "app/listview/PreviewTooltip.h"

#include <QBuffer>
#include <QByteArray>

namespace deckweld {

QString previewTooltip(const std::vector<std::string>& lines, const QImage& thumbnail, QSize shownWithin) {
  // Lines are kept whole: a page size broken in two reads badly.
  QString html = QStringLiteral("<p style=\"white-space:pre\">");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) html += QStringLiteral("<br>");
    html += QString::fromStdString(lines[i]).toHtmlEscaped();
  }
  html += QStringLiteral("</p>");
  if (!thumbnail.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QSize shown = thumbnail.size();
    // The img tag's width and height set the shown size, not the pixels: a 480×360 thumbnail
    // within 240×180 shows at 240×180, while a 100×80 one keeps 100×80.
    if (shown.width() > shownWithin.width() || shown.height() > shownWithin.height())
      shown = shown.scaled(shownWithin, Qt::KeepAspectRatio);
    // If PNG encoding fails, the picture is left out and only the text is returned.
    if (thumbnail.save(&buffer, "PNG")) {
      html += QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\">")
                  .arg(QString::fromLatin1(png.toBase64()))
                  .arg(shown.width())
                  .arg(shown.height());
    }
  }
  return html;
}

}  // namespace deckweld
