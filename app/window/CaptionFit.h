// Captions that fit their controls with the fonts the machine has. The window
// is drawn up for Arial; where Arial is missing, Liberation Sans has its
// metrics, and any other sans face is wider or narrower, so a caption is set a
// little smaller when it would not fit its control. The layout never moves.
#pragma once

#include <QFont>
#include <QString>

class QPushButton;

namespace deckweld {

// Arial when installed, else Liberation Sans, else the desktop's sans face.
QString captionFontFamily();

// The caption font: the family above, bold, at the given size.
QFont captionFont(double points);

// The width a push button gives its caption, in its own pixels.
int captionRoom(const QPushButton& button);

// Sets the button's font to `font`, made smaller in quarter points (never below
// 6 pt) until the caption fits the button's room.
void fitCaption(QPushButton& button, const QFont& font);

}  // namespace deckweld
