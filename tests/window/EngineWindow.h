// The window over the real presentation engine, put together as the program
// does it: settings in a real file (under the test's HOME), the real file
// system, a desktop that records what it is asked to open (or the one the
// test chooses), the dialogs the test chooses, the engine's look at files for the list's tooltips, and
// LibreOffice's converter when one takes part. What a test
// sets before start-up (the 97-2003 output, the program's end) goes between
// making it and calling form.Form_Load().
#pragma once

#include <memory>

#include "TestPlatform.h"
#include "app/ConverterHooks.h"
#include "app/window/Form1.h"
#include "engine/Server.h"
#include "engine/preview/PresentationFactsReader.h"
#include "join/PowerPointJoin.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtSettingsStore.h"

namespace deckweld::test {

template <class Dialogs, class Desktop = FakeShell>
struct EngineWindow {
  explicit EngineWindow(const std::shared_ptr<engine::LegacyConverter>& converter = nullptr)
      : server(engine::registerPresentationEngine(registry, converter)),
        form({dialogs, settings, files, shell, registry}),
        steps(form.platform(), legacyOfficeOver(converter)) {
    form.setJoinSteps(&steps);
    form.setPresentationPreview(&previews);
  }

  Dialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  Desktop shell;
  ProcessAutomationRegistry registry;
  std::shared_ptr<engine::PresentationServer> server;
  const engine::PresentationFactsReader previews;
  Form1 form;
  PowerPointJoinSteps steps;
};

}  // namespace deckweld::test
