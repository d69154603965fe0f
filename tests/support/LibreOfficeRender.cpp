/*
 * Test helpers that get an independent reading of produced decks. They convert files with soffice
 * in one batch, count PDF pages by regular expression, and count slides and hidden slides straight
 * from the package through readPackage. They can also draw one PDF page to an RGB raster with
 * pdftoppm and compare a region pixel by pixel. Outside programs are started through runProgram
 * with an argument list.
 */
#include "tests/support/LibreOfficeRender.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

#include "engine/legacy/ProgramLookup.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/RunProgram.h"

namespace deckweld::testsupport {

namespace fs = std::filesystem;

bool haveLibreOffice() { return engine::libreOfficeOnPath(); }

bool convertWithLibreOffice(const std::vector<std::string>& files, const std::string& format,
                            const fs::path& outDir) {
  // The output folder must exist first, because both the private LibreOffice profile and the log
  // live inside it.
  fs::create_directories(outDir);
  // Arguments go to LibreOffice directly, never through a shell.
  std::vector<std::string> arguments = {
      "soffice",      "--headless",
      "--norestore",  "-env:UserInstallation=file://" + (outDir / ".profile").string(),
      "--convert-to", format,
      "--outdir",     outDir.string()};
  // The files are appended after all the options so that one soffice run converts them all.
  arguments.insert(arguments.end(), files.begin(), files.end());
  const std::string log = (outDir / "libreoffice.log").string();
  std::error_code ec;
  // Any old log is removed so the log shows only this run. The error_code absorbs a missing file.
  fs::remove(log, ec);
  // Success means only exit status 0. Whether each output file was written is not checked here.
  return runProgram(arguments, log) == 0;
}

// Reads the whole file into memory. A file that cannot be read gives empty text and so a count of
// 0.
int pdfPageCount(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  // "[^s]" keeps "/Type /Pages" tree nodes out, so only single page objects count. A "/Page" with
  // no character after it at the very end of the file is not counted.
  static const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

int hiddenSlideCount(const std::string& package) {
  int hidden = 0;
  // regex_match must cover the whole name, and "[^/]+" forbids a further folder, so relationship
  // parts under "ppt/slides/_rels/" are skipped.
  static const std::regex slideName("ppt/slides/[^/]+\\.xml");
  static const std::regex hiddenRoot("<p:sld[^>]*\\sshow=\"0\"");
  for (const auto& entry : readPackage(package)) {
    if (!std::regex_match(entry.name, slideName)) continue;
    const auto root = entry.content.find("<p:sld");
    if (root == std::string::npos) continue;
    // Only the opening tag of the slide root is searched, so a show="0" further inside the slide
    // does not count.
    const std::string head = entry.content.substr(root, entry.content.find('>', root) - root + 1);
    if (std::regex_search(head, hiddenRoot)) ++hidden;
  }
  return hidden;
}

int slideCount(const std::string& package) {
  for (const auto& entry : readPackage(package)) {
    if (entry.name != "ppt/presentation.xml") continue;
    // "\s" after "sldId" rules out "sldIdLst", so only list entries are counted, whatever their
    // prefix.
    static const std::regex slideId("<(\\w+:)?sldId\\s");
    return static_cast<int>(std::distance(
        std::sregex_iterator(entry.content.begin(), entry.content.end(), slideId), std::sregex_iterator()));
  }
  // -1 means the package has no "ppt/presentation.xml" part.
  return -1;
}

// The conversion result is ignored, so a file whose PDF is missing counts 0 pages. Outputs are
// named by stem, so two inputs with the same stem share one PDF.
std::map<std::string, int> pdfPagesOf(const std::vector<std::string>& files, const fs::path& outDir) {
  std::map<std::string, int> pages;
  convertWithLibreOffice(files, "pdf", outDir);
  for (const auto& file : files)
    pages[file] = pdfPageCount(outDir / (fs::path(file).stem().string() + ".pdf"));
  return pages;
}

namespace {

// Reads a binary PPM (P6, maximum 255) as pdftoppm writes it.
Raster readPpm(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Skips the single whitespace byte that ends the header, so the read starts at the first pixel.
  in.get();
  Raster raster;
  // Any header that is not P6 with maximum 255 and positive sizes gives an empty raster.
  if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return raster;
  raster.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  in.read(reinterpret_cast<char*>(raster.pixels.data()), static_cast<std::streamsize>(raster.pixels.size()));
  // A short read, such as a truncated file, also gives an empty raster.
  if (!in) return {};
  raster.width = width;
  raster.height = height;
  return raster;
}

}  // namespace

Raster renderPdfPage(const fs::path& pdf, int page, int width, int height, const fs::path& workDir) {
  fs::create_directories(workDir);
  // The name includes page and size, so different renders of the same PDF do not overwrite each
  // other. With -singlefile, pdftoppm writes stem + ".ppm" with no page suffix, and the two
  // -scale-to options force the exact size.
  const fs::path stem = workDir / (pdf.stem().string() + "-" + std::to_string(page) + "-" +
                                   std::to_string(width) + "x" + std::to_string(height));
  const std::string number = std::to_string(page);
  if (0 !=
      runProgram({"pdftoppm", "-f", number, "-l", number, "-singlefile", "-scale-to-x", std::to_string(width),
                  "-scale-to-y", std::to_string(height), pdf.string(), stem.string()})) {
    return {};
  }
  return readPpm(stem.string() + ".ppm");
}

double meanDifference(const Raster& whole, int left, int top, const Raster& part) {
  // If the part falls outside whole, the result is 255, the largest mean possible, so a misplaced
  // region never passes as a match.
  if (whole.empty() || part.empty() || left < 0 || top < 0 || left + part.width > whole.width ||
      top + part.height > whole.height) {
    return 255.0;
  }
  double sum = 0;
  for (int row = 0; row < part.height; ++row) {
    const unsigned char* a =
        &part.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(part.width) * 3];
    const unsigned char* b =
        &whole.pixels[(static_cast<std::size_t>(top + row) * static_cast<std::size_t>(whole.width) +
                       static_cast<std::size_t>(left)) *
                      3];
    for (int i = 0; i < part.width * 3; ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  }
  // The sum of absolute channel differences is divided by the number of channel values. For a 2x1
  // part whose six channels differ by 1 each, the result is 6 / 6 = 1.0.
  return sum / (3.0 * part.width * part.height);
}

}  // namespace deckweld::testsupport
