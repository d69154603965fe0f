// A look at a file as the list's tooltip shows it: the lines of its facts and
// the first slide's picture beneath them, as rich text that carries the
// picture in itself (a data URL), so the tooltip needs nothing else to show it.
#pragma once

#include <QImage>
#include <QString>
#include <string>
#include <vector>

namespace deckweld {

// The picture is shown within `shownWithin` (the tooltip's pixels), whatever
// its own size: one decoded for a screen scaled up has more pixels than it
// takes there and is drawn sharp; a small one is never enlarged.
QString previewTooltip(const std::vector<std::string>& lines, const QImage& thumbnail, QSize shownWithin);

}  // namespace deckweld
