// LibreOffice as the tests' independent reader: converting presentations to
// PDF (or PNG) in one batch with a private profile, and counting PDF pages.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace deckweld::testsupport {

bool haveLibreOffice();

// Converts every file to `format` ("pdf", "png", ...) in one LibreOffice run
// with a profile of its own in outDir, writing <outDir>/<stem>.<format>.
// Returns false when LibreOffice could not be run.
bool convertWithLibreOffice(const std::vector<std::string>& files, const std::string& format,
                            const std::filesystem::path& outDir);

// Pages of a PDF file (0 when it cannot be read).
int pdfPageCount(const std::filesystem::path& pdf);

// Slides of a package marked hidden (show="0"), which a PDF leaves out.
int hiddenSlideCount(const std::string& package);

// Slides of a package (the entries of its slide list).
int slideCount(const std::string& package);

// An RGB image, rows top to bottom, three bytes a pixel.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  bool empty() const { return width == 0 || height == 0; }
};

// Page `page` (from 1) of a PDF drawn by poppler's pdftoppm at exactly
// width x height pixels; empty when it cannot be drawn.
Raster renderPdfPage(const std::filesystem::path& pdf, int page, int width, int height,
                     const std::filesystem::path& workDir);

// The mean difference per colour channel (0..255) between `part` and the
// region of `whole` whose top-left corner is at (left, top); 255 when the
// region does not fit.
double meanDifference(const Raster& whole, int left, int top, const Raster& part);

// Converts the files to PDF in one run; the page count of each, by file.
std::map<std::string, int> pdfPagesOf(const std::vector<std::string>& files,
                                      const std::filesystem::path& outDir);

}  // namespace deckweld::testsupport
