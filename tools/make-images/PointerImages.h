// The program's own pictures, drawn in code: the hand pointer of the window
// ("HAND-M.CUR"), the drag pointer of the file list ("drag.ico") and the
// application icon of the desktop menu.
#pragma once

#include <QImage>
#include <QPoint>

namespace deckweld::resources {

// The hand's fingertip, where the pointer points.
inline constexpr QPoint kHandHotspot{10, 1};

QImage handPointer();          // 32 x 32
QImage dragPointer(int size);  // size x size
QImage applicationIcon(int size);

}  // namespace deckweld::resources
