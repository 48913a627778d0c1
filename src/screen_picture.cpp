#include "screen_picture.h"

#include "uscrkiv.h"

namespace screen_picture {
namespace {

// A drawing surface over a TPicture's pixels, for the decoding core.
class TPictureSurface final : public TDrawingSurface {
 public:
  explicit TPictureSurface(TPicture& Target) : Picture(Target) {}
  // The core draws text only for a file it cannot open, and it is handed bytes.
  void TextOut(int, int, std::string_view) override {}

 protected:
  TRaster CreateRaster() override {
    return {Picture.Pixels.data(), Picture.Width, Picture.Height, Picture.Width};
  }

 private:
  TPicture& Picture;
};

}  // namespace

TPicture Blank(int Width, int Height) {
  return {Width, Height,
          std::vector<std::uint32_t>(static_cast<std::size_t>(Width) *
                                     static_cast<std::size_t>(Height))};
}

TPicture Decode(std::span<const std::uint8_t> Screen) {
  TPicture picture = Blank(kWidth, kHeight);
  TPictureSurface surface(picture);
  PAINTSCREEN(Screen, surface);
  return picture;
}

}  // namespace screen_picture
