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

void RowAsRgb(const TPicture& Picture, int Y, std::uint8_t* Rgb) {
  for (int x = 0; x < Picture.Width; ++x, Rgb += 3) {
    const std::uint32_t rgb = Picture.At(x, Y);
    Rgb[0] = static_cast<std::uint8_t>(rgb >> 16);
    Rgb[1] = static_cast<std::uint8_t>(rgb >> 8);
    Rgb[2] = static_cast<std::uint8_t>(rgb);
  }
}

TPicture Decode(std::span<const std::uint8_t> Screen) {
  TPicture picture = Blank(screen::kWidth, screen::kHeight);
  TPictureSurface surface(picture);
  PAINTSCREEN(Screen, surface);
  return picture;
}

}  // namespace screen_picture
