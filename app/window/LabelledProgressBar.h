// ProgressBar1: a bar from 0 to 100 whose text line is whatever the program
// last put there (no percent sign, no format codes).
#pragma once

#include <QProgressBar>

namespace deckweld {

class LabelledProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit LabelledProgressBar(QWidget* parent = nullptr);

  void setLine(const QString& line);
  QString text() const override { return line_; }

 private:
  QString line_;
};

}  // namespace deckweld
