// A fresh viewer for one test (or one benchmark run): made on the heap, and the drawing
// objects a test made on it (the DrawingKit, the Canvas, the wallpaper, the live view's
// brushes) released at its end.
#pragma once
#include <memory>

#include "app/viewer.h"
#include "render/drawing_kit.h"
#include "render/live_contacts_draw.h"
#include "render/wallpaper.h"

namespace testing_support {

class TestViewer {
 public:
  TestViewer() : viewer_(std::make_unique<Viewer>()) {}
  ~TestViewer() {
    DestroyLiveDrawing(viewer_->render);
    DestroyDrawingKit(viewer_->render.kit);
    DestroyCanvas(viewer_->render);
    ReleaseWallpaper(viewer_->render.wallpaper);
  }
  TestViewer(const TestViewer&) = delete;
  TestViewer& operator=(const TestViewer&) = delete;

  Viewer& operator*() { return *viewer_; }
  Viewer* operator->() { return viewer_.get(); }

 private:
  std::unique_ptr<Viewer> viewer_;
};

}  // namespace testing_support
