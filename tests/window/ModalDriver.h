// Answers the next modal dialog a test opens: once the dialog is up, the
// action runs with it (reads what it shows, fills it in, closes it).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace deckweld::test {

inline void whenModalOpens(std::function<void(QWidget*)> action, int triesLeft = 200) {
  QTimer::singleShot(10, [action = std::move(action), triesLeft]() mutable {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      action(modal);
    } else if (triesLeft > 0) {
      whenModalOpens(std::move(action), triesLeft - 1);
    }
  });
}

}  // namespace deckweld::test
