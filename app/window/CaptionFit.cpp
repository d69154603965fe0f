/*
 * Chooses the caption family from what is installed and shrinks a button's font until its caption
 * fits. captionRoom asks the button's own style for its contents rectangle, so the room matches
 * what is drawn; fitCaption then steps down from the given font.
 */
#include "app/window/CaptionFit.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace deckweld {

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr double kStepPoints = 0.25;

int captionWidth(const QFont& font, const QString& caption) {
  return QFontMetrics(font).horizontalAdvance(caption);
}

}  // namespace

QString captionFontFamily() {
  const QStringList installed = QFontDatabase::families();
  // Names match without regard to case, and the first one found wins; otherwise QFontInfo gives
  // the face Qt resolves for a generic sans request.
  for (const char* wanted : {"Arial", "Liberation Sans"}) {
    const QString family = QLatin1String(wanted);
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  QFont sans;
  sans.setStyleHint(QFont::SansSerif);
  return QFontInfo(sans).family();
}

QFont captionFont(double points) {
  QFont font(captionFontFamily());
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

int captionRoom(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  // The focus frame is drawn just inside the contents.
  return contents.width() - 2 * button.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, &button);
}

void fitCaption(QPushButton& button, const QFont& font) {
  QFont fitted = font;
  const int room = captionRoom(button);
  // A step is taken only if it stays at or above 6 pt. So 11.25 pt falls at most 21 steps to 6.0
  // pt, even when the caption still overflows, and a caption that fits at once keeps 11.25 pt.
  while (captionWidth(fitted, button.text()) > room && fitted.pointSizeF() - kStepPoints >= kSmallestPoints) {
    fitted.setPointSizeF(fitted.pointSizeF() - kStepPoints);
  }
  button.setFont(fitted);
}

}  // namespace deckweld
