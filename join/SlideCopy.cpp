#include "join/SlideCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/ErrorReport.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
#include "join/References.h"
#include "platform/Failure.h"
#include "platform/Platform.h"

namespace deckweld {

using namespace automation;

std::string slideImagePath(const std::string& sourceFolder, long slideId) {
  return sourceFolder + std::to_string(slideId) + ".png";
}

std::string reserveSlideImagePath(const std::string& sourceFolder, long slideId) {
  const std::string stem = sourceFolder + std::to_string(slideId);
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::string candidate =
        attempt == 1 ? stem + ".png" : stem + "-" + std::to_string(attempt) + ".png";
    // O_EXCL makes taking the name and testing it one step: a file that is
    // already there, or one that appears meanwhile, is never touched.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) throw failureFromErrno(errno, candidate);
  }
  throw Failure(ErrorNumber::FileAlreadyExists, "No free name for the slide image beside " + stem + ".png");
}

void CopyWithSourceFormating(Platform& platform, const std::shared_ptr<Presentation>& source,
                             const std::shared_ptr<Presentation>& target, const std::vector<int>* selection) {
  Trap trap(platform.dialogs, location::CopyWithSourceFormating);

  std::shared_ptr<Slides> sourceSlides;
  std::shared_ptr<Slide> slide;
  int slideCount = 0;
  int position = 1;
  // Position k of the copy is the source's slide k, or the k-th one selected.
  auto selectedCount = [&] {
    return selection ? static_cast<int>(selection->size()) : sourceSlides->count();
  };
  auto sourceIndex = [&](int k) { return selection ? (*selection)[static_cast<std::size_t>(k) - 1] : k; };

  // [100] Loop head: the first source slide. A failure here lets the body run
  // once without a slide; advancing (178) then ends the procedure.
  const bool headed = trap.step(100, [&] {
    sourceSlides = need(source)->slides();
    slideCount = selectedCount();
    if (slideCount > 0) slide = sourceSlides->item(sourceIndex(1));
  });
  if (headed && slideCount == 0) return;

  while (true) {
    std::shared_ptr<SlideRange> pasted;
    auto sourceFill = [&] { return need(need(slide)->background())->fill(); };
    auto targetFill = [&] { return need(need(pasted)->background())->fill(); };

    trap.step(102, [&] { need(slide)->copy(); });
    trap.step(104, [&] { pasted = need(need(target)->slides())->paste(kPasteAtEnd); });
    trap.step(106, [&] { need(pasted)->setDesign(need(slide)->design()); });
    trap.step(108, [&] { need(pasted)->setColorScheme(need(slide)->colorScheme()); });

    if (trap.test(110, [&] { return need(slide)->followMasterBackground() == msoFalse; })) {
      trap.step(112, [&] { need(pasted)->setFollowMasterBackground(msoFalse); });
      std::shared_ptr<FillFormat> fill;
      trap.step(114, [&] { fill = targetFill(); });
      trap.step(116, [&] { need(fill)->setVisible(sourceFill()->visible()); });
      trap.step(118, [&] { need(fill)->setForeColor(sourceFill()->foreColor()); });
      trap.step(120, [&] {
        need(fill)->setBackColor(sourceFill()->backColor());
        fill.reset();
      });

      int fillType = 0;
      if (trap.step(122, [&] { fillType = sourceFill()->type(); })) {
        switch (fillType) {
          case msoFillTextured: {
            bool preset = false;
            if (trap.step(124, [&] { preset = sourceFill()->textureType() == msoTexturePreset; }) && preset) {
              trap.step(126, [&] { targetFill()->presetTextured(sourceFill()->presetTexture()); });
            }
            break;
          }
          case msoFillSolid:
            trap.step(132, [&] { targetFill()->setTransparency(0); });
            trap.step(134, [&] { targetFill()->solid(); });
            break;
          case msoFillGradient: {
            // [138] The gradient is carried over as a picture of the source
            // slide's background alone: its shapes and master shapes are
            // hidden for the export and shown again afterwards.
            if (trap.test(140, [&] { return need(slide)->shapesCount() > 0; })) {
              trap.step(140, [&] { need(need(slide)->shapesRange())->setVisible(msoFalse); });
            }
            bool showedMasterShapes = false;
            trap.step(142, [&] { showedMasterShapes = need(slide)->displayMasterShapes() != 0; });
            trap.step(144, [&] { need(slide)->setDisplayMasterShapes(msoFalse); });
            std::string reserved;  // the name taken for the image, removed at 150
            std::string image;     // set once the image is really there
            trap.step(146, [&] {
              reserved = reserveSlideImagePath(need(source)->path(), need(slide)->slideId());
              slide->exportImage(reserved, "PNG", 0, 0);
              image = reserved;
            });
            trap.step(148, [&] {
              if (image.empty()) throw Failure(ErrorNumber::FileNotFound, "The slide image was not made");
              targetFill()->userPicture(image);
            });
            // [150] RemoveFile never fails and tells nothing.
            if (!reserved.empty()) RemoveFile(platform.files, platform.events, reserved);
            trap.step(154,
                      [&] { need(slide)->setDisplayMasterShapes(showedMasterShapes ? msoTrue : msoFalse); });
            if (trap.test(156, [&] { return need(slide)->shapesCount() > 0; })) {
              trap.step(156, [&] { need(need(slide)->shapesRange())->setVisible(msoTrue); });
            }
            break;
          }
          case msoFillPatterned:
            trap.step(160, [&] { targetFill()->patterned(sourceFill()->pattern()); });
            break;
          default:
            break;
        }
      }
    }

    // [176] Let go of the pasted slide; [178] the next source slide.
    pasted.reset();
    ++position;
    bool more = false;
    const bool advanced = trap.step(178, [&] {
      slide.reset();
      need(sourceSlides);
      more = position <= selectedCount();
      if (more) slide = sourceSlides->item(sourceIndex(position));
    });
    if (!advanced || !more) return;
  }
}

}  // namespace deckweld
