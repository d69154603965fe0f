// The looks at the list's files, read in the background and kept: the
// tooltip of a file is at hand at once when it was read before and the file
// is as it was then (same size and modification time); otherwise it reads
// "Reading…", the file is read on a worker thread, and ready() says when its
// look has come. The reading itself is the PresentationPreview's; this only
// schedules it and keeps the results.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <cstdint>

namespace deckweld {

class PresentationPreview;

class FilePreviews : public QObject {
  Q_OBJECT

 public:
  // The tooltip's picture fits this box (logical pixels; decoded at the
  // screens' pixel ratio).
  static constexpr int kThumbnailWidth = 240;
  static constexpr int kThumbnailHeight = 180;

  explicit FilePreviews(const PresentationPreview& reader, QObject* parent = nullptr);
  // Waits for the reads under way; their results are dropped.
  ~FilePreviews() override;

  // The tooltip of the file at `path` (rich text), starting a read when there
  // is none of the file as it is now.
  QString tooltip(const QString& path);
  // Whether the tooltip of `path` is its read look, not "Reading…".
  bool isRead(const QString& path) const;

 signals:
  // The look of `path` has been read; tooltip(path) now gives it.
  void ready(const QString& path);

 private:
  // What tells a file changed without reading it.
  struct Stamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file clock
    bool operator==(const Stamp&) const = default;
  };
  struct Look {
    Stamp stamp;
    bool read = false;
    QString tooltip;
  };
  static Stamp stampOf(const QString& path);
  void start(const QString& path, const Stamp& stamp);
  void arrive(const QString& path, const Stamp& stamp, const QString& tooltip);

  const PresentationPreview& reader_;
  QHash<QString, Look> looks_;
  QThreadPool pool_;
};

}  // namespace deckweld
