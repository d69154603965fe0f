// deckweld-make-images <program folder> <icon folder> [<hand pointer file>]:
// writes "drag.ico" into the program folder, the application icon (48 and 128
// pixels, deckweld-48.png and deckweld-128.png) into the icon folder and, when
// named, the hand pointer cursor.
#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/make-images/IconFile.h"
#include "tools/make-images/PointerImages.h"

using namespace deckweld::resources;

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <program folder> <icon folder> [<hand pointer file>]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::string icons = argv[2];
  QDir().mkpath(QString::fromStdString(program));
  QDir().mkpath(QString::fromStdString(icons));
  bool ok = true;
  if (argc == 4) ok = writeFile(argv[3], iconFileBytes({{handPointer(), kHandHotspot}}, true));
  ok = writeFile(program + "/drag.ico",
                 iconFileBytes({{dragPointer(32), {}}, {dragPointer(16), {}}}, false)) &&
       ok;
  for (int size : {48, 128}) {
    const std::string path = icons + "/deckweld-" + std::to_string(size) + ".png";
    if (!applicationIcon(size).save(QString::fromStdString(path), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
