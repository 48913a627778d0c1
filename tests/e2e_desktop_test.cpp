// The same window on every desktop: under a real window manager, in the
// themes people use, at any font size and dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "icon.h"
#include "support/e2e_fixture.h"

namespace {

using namespace e2e;

// A desktop's look, as its settings daemon or the user's gtkrc gives it.
struct Look {
  std::string name;
  std::string gtkrc;
};

const Look kLooks[] = {
    {"default theme", ""},
    {"Adwaita", "gtk-theme-name = \"Adwaita\"\n"},
    {"Clearlooks", "gtk-theme-name = \"Clearlooks\"\n"},
    {"Raleigh", "gtk-theme-name = \"Raleigh\"\n"},
    {"Adwaita, Sans 14", "gtk-theme-name = \"Adwaita\"\ngtk-font-name = \"Sans 14\"\n"},
    {"Adwaita, 192 dpi", "gtk-theme-name = \"Adwaita\"\ngtk-xft-dpi = 196608\n"},
    {"default theme, 120 dpi", "gtk-xft-dpi = 122880\n"},
    {"Clearlooks, 144 dpi", "gtk-theme-name = \"Clearlooks\"\ngtk-xft-dpi = 147456\n"},
    {"Raleigh, 192 dpi, Sans 20",
     "gtk-theme-name = \"Raleigh\"\ngtk-xft-dpi = 196608\ngtk-font-name = \"Sans 20\"\n"},
};

// Luminance, 0 ... 255.
int Lightness(std::uint32_t rgb) {
  return static_cast<int>(
      (299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

// How much ink the window shows at (x, y), 0 ... 255: the pixel's place
// between the button's face on that row and the caption's colour.
struct InkReading {
  const Picture& window;
  int faceX;         // a column of bare face, left of the caption
  double textLight;  // the caption colour's lightness
  int At(int x, int y) const {
    const double face = Lightness(window.At(faceX, y));
    const double ink = (face - Lightness(window.At(x, y))) / (face - textLight);
    return static_cast<int>(std::lround(255 * std::clamp(ink, 0.0, 1.0)));
  }
};

// Where the caption's ink differs most from the text's, with the text's box
// at (left, top) of the window.
struct CaptionFit {
  int left = 0, top = 0, worst = 256, x = 0, y = 0, shown = 0, wanted = 0;
};
CaptionFit FitCaption(const Picture& window, const TextCoverage& text, int left,
                      int top) {
  // The caption's colour: where the text has full ink, the shown pixel is it.
  int fullX = 0, fullY = 0;
  while (text.At(fullX, fullY) < 255)
    if (++fullX == text.width && (fullX = 0, ++fullY) == text.height) return {};
  const int originX = left - text.margin, originY = top - text.margin;
  const InkReading ink{
      window, originX - 1,
      static_cast<double>(Lightness(window.At(originX + fullX, originY + fullY)))};
  CaptionFit fit{left, top, 0};
  for (int y = 0; y < text.height; ++y)
    for (int x = 0; x < text.width; ++x) {
      const int shown = ink.At(originX + x, originY + y);
      if (std::abs(shown - text.At(x, y)) > fit.worst)
        fit = {left,
               top,
               std::abs(shown - text.At(x, y)),
               x - text.margin,
               y - text.margin,
               shown,
               text.At(x, y)};
    }
  return fit;
}

// The caption "Eixir" stands whole and centred in the button: the ink it
// shows is, pixel for pixel, the ink of the toolkit's own drawing of the text
// at 13 pixels, placed where a label centred in the button puts it (give or
// take two pixels of a theme's padding). A cut-off stroke or tittle, a
// clipped row or a caption in another size leaves pixels a quarter of full
// ink or more away from what they must be; antialiasing read back through
// the theme's colours stays within a few levels.
constexpr int kCaptionTolerance = 64;

CaptionFit BestCaptionFit(const Picture& window) {
  constexpr int kSlack = 2;
  const TextCoverage text = CoverageOfText("Eixir", 13);
  const int boxWidth = text.width - 2 * text.margin,
            boxHeight = text.height - 2 * text.margin;
  const int left = kButtonLeft + (kButtonWidth - boxWidth) / 2;
  const int top = kButtonTop + (kButtonHeight - boxHeight) / 2;
  CaptionFit best;
  for (int dy = -kSlack; dy <= kSlack; ++dy)
    for (int dx = -kSlack; dx <= kSlack; ++dx) {
      const CaptionFit fit = FitCaption(window, text, left + dx, top + dy);
      if (fit.worst < best.worst) best = fit;
    }
  return best;
}

void ExpectCaptionWholeAndCentred(const Picture& window) {
  const CaptionFit best = BestCaptionFit(window);
  EXPECT_LE(best.worst, kCaptionTolerance)
      << "the caption differs from the toolkit's drawing of \"Eixir\" at 13 pixels; at "
      << "its best place, the text's box at (" << best.left << ", " << best.top
      << "), the text's pixel (" << best.x << ", " << best.y << ") shows " << best.shown
      << " of 255 of ink where the text has " << best.wanted;
}

TEST_F(EndToEnd, SameWindowInEveryThemeFontSizeAndDpi) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    const std::string gtkrc = dir.path() / "gtkrc";
    std::ofstream(gtkrc) << look.gtkrc;
    const RunOptions options = {.environment = {"GTK2_RC_FILES=" + gtkrc}};
    for (const auto& [argument, text] :
         {std::pair<std::string, std::string>{"", kUsageText},
          {(dir.path() / "missing.scr").string(), kCannotOpenText}}) {
      Viewer viewer(*server,
                    argument.empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{argument},
                    options);
      const Window window = MainWindow(viewer);
      ASSERT_NE(window, 0u);
      ExpectTextLine(X(), window, text);
      LookAway(X());
      // Until the caption stands as it must (a focus line the window may
      // still draw as it loses the focus passes), for a few seconds at most.
      const Picture shown = CaptureWhen(X(), window, [](const Picture& p) {
        return ButtonLabelShown(p) && BestCaptionFit(p).worst <= kCaptionTolerance;
      });
      ExpectButtonFrame(shown);
      ExpectCaptionWholeAndCentred(shown);
      CloseAndExpectStatusZero(viewer, window);
    }
  }
}

// Under a Catalan locale the system's text for the error is Catalan, and the
// report's own words, buttons included, stay in one language.
TEST_F(EndToEnd, ReportKeepsOneLanguageUnderCatalan) {
  const std::string locales = dir.path() / "locales";
  std::filesystem::create_directory(locales);
  ASSERT_EQ(
      std::system(("localedef -i ca_ES -f UTF-8 " + locales + "/ca_ES.UTF-8").c_str()),
      0);
  Viewer viewer(*server, {"/proc/self/mem"},
                {.environment = {"LOCPATH=" + locales, "LC_ALL=ca_ES.UTF-8"}});
  const auto report = WaitForWindow(X(), viewer.Pid(), "Error");
  ASSERT_TRUE(report);
  CaptureWhen(X(), *report, [](const Picture& p) { return p.width > 0; });
  PressKeys(X(), *report, "Control_L+c");
  const std::string text = ClipboardText(X());
  EXPECT_NE(text.find("Entrada/Sortida"), std::string::npos)
      << "the locale applies: " << text;
  EXPECT_NE(text.find("OK goes on with what has been done so far"), std::string::npos)
      << text;
  for (const std::string button : {"\nOK\n", "\nAbort\n"})
    EXPECT_NE((text + "\n").find(button), std::string::npos) << "the buttons: " << text;
  PressKeys(X(), *report, "Alt_L+a");
  EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
}

// _NET_WM_ICON holds exactly the program's six images, in one piece.
std::vector<unsigned long> OurIconWords() {
  std::vector<unsigned long> words;
  for (const TIconImage& image : MAINICON) {
    words.push_back(static_cast<unsigned long>(image.Size));
    words.push_back(static_cast<unsigned long>(image.Size));
    for (int i = 0; i < image.Size * image.Size; ++i) {
      const unsigned char* rgba = image.Rgba + 4 * i;
      words.push_back(static_cast<unsigned long>(rgba[3]) << 24 |
                      static_cast<unsigned long>(rgba[0]) << 16 |
                      static_cast<unsigned long>(rgba[1]) << 8 | rgba[2]);
    }
  }
  return words;
}

// Openbox reads the icon whenever it changes; an icon sent in pieces got
// replaced by its own. Over many starts, the window and the error report
// keep exactly ours.
TEST_F(EndToEnd, IconKeptUnderOpenbox) {
  XServer desktop(1280, 1024);
  WindowManager openbox(desktop, {"openbox", "--sm-disable"});
  const auto ours = OurIconWords();
  const auto screen = dir.Write("icon.scr", formula::PseudoRandomBytes(6912, 41));
  for (int start = 0; start < 20; ++start) {
    for (const auto& [path, title] :
         {std::pair<std::string, std::string>{screen, "ScrKIV"},
          {"/proc/self/mem", "Error"}}) {
      SCOPED_TRACE(title + ", start " + std::to_string(start));
      Viewer viewer(desktop, {path});
      const auto window = WaitForWindow(desktop.Connection(), viewer.Pid(), title);
      ASSERT_TRUE(window);
      const auto settled =
          CaptureWhen(desktop.Connection(), *window, [&](const Picture&) {
            return IconWords(desktop.Connection(), *window) == ours;
          });
      const auto words = IconWords(desktop.Connection(), *window);
      ASSERT_EQ(words.size(), ours.size());
      const auto differs = std::mismatch(words.begin(), words.end(), ours.begin());
      EXPECT_TRUE(differs.first == words.end())
          << "the icon differs from the program's from word "
          << (differs.first - words.begin()) << ": " << std::hex << *differs.first
          << " where " << *differs.second << " was expected";
      if (title == "Error") {
        PressKeys(desktop.Connection(), *window, "Alt_L+a");
        EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
      } else {
        RequestClose(desktop.Connection(), *window);
        EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0));
      }
    }
  }
}

}  // namespace
