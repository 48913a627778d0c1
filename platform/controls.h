// The controls a form holds: a push button and an image. Each wraps one
// toolkit widget, which only the platform's own sources can see.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "surface.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler; Sender is the object whose event fired.
using TNotifyEvent = std::function<void(TObject& Sender)>;

struct TNativeControl;  // the toolkit's widget, defined inside the platform

class TControl : public TObject {
 public:
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  virtual std::string_view ClassName() const = 0;
  // Position inside the parent's client area, and size, in pixels.
  void SetBounds(int Left, int Top, int Width, int Height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  TNativeControl& Native() const { return *nativeControl_; }

 protected:
  explicit TControl(std::unique_ptr<TNativeControl> Control);

 private:
  std::unique_ptr<TNativeControl> nativeControl_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class TButton final : public TControl {
 public:
  TButton();
  std::string_view ClassName() const override { return "TButton"; }
  void SetCaption(std::string_view Caption);
  TNotifyEvent OnClick;
};

// Shows an off-screen raster 1:1 at its top-left corner. The raster is made on
// first use at the control's size, all black; until then nothing is shown.
// Pixels set once the control is on the screen show at its next repaint.
class TImage final : public TControl, public TDrawingSurface {
 public:
  TImage();
  ~TImage() override;
  std::string_view ClassName() const override { return "TImage"; }

  void TextOut(int X, int Y, std::string_view Text) override;

  struct TCairoRaster;  // defined inside the platform

 protected:
  TRaster CreateRaster() override;

 private:
  std::unique_ptr<TCairoRaster> cairoRaster_;
};
