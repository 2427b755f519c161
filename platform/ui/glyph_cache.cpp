#include "platform/ui/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/embedded_fonts.h"
#include "platform/ui/utf8.h"

namespace quellar::ui {

namespace {

constexpr int kDefaultEmPixels = 11;
constexpr int kMaxEmPixels = 256;

// One face at one pixel size, with its rendered glyphs.
struct TSizedFace {
  FT_Face face = nullptr;
  TFontMetrics metrics;
  std::unordered_map<char32_t, std::unique_ptr<TGlyphImage>> glyphs[2];  // [binary, smooth]

  ~TSizedFace() {
    if (face) FT_Done_Face(face);
  }
};

class TGlyphCache {
 public:
  TGlyphCache() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~TGlyphCache() {
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
  }

  std::mutex& Lock() { return lock_; }

  // Caller holds the lock.
  TSizedFace& FaceFor(const TFont& font) {
    const bool bold = font.Bold();
    const int em = EmPixels(font, bold);
    auto& slot = faces_[{bold, em}];
    if (!slot) slot = OpenFace(bold, em);
    return *slot;
  }

  // Caller holds the lock.
  const TGlyphImage& GlyphFor(TSizedFace& sized, char32_t cp, bool smooth) {
    auto& slot = sized.glyphs[smooth ? 1 : 0][cp];
    if (!slot) slot = Render(sized, cp, smooth);
    return *slot;
  }

 private:
  static const unsigned char* Data(bool bold) {
    return bold ? embedded::kLiberationSansBold : embedded::kLiberationSansRegular;
  }
  static size_t Size(bool bold) {
    return bold ? embedded::kLiberationSansBoldSize : embedded::kLiberationSansRegularSize;
  }

  int EmPixels(const TFont& font, bool bold) {
    const long long height = font.Height();
    long long em = kDefaultEmPixels;
    if (height < 0) {
      em = -height;
    } else if (height > 0) {
      // A positive height is the cell height: scale by the face's em to cell ratio.
      const auto& units = UnitsFor(bold);
      em = units.cell > 0 ? (height * units.em + units.cell / 2) / units.cell : height;
    }
    return static_cast<int>(std::clamp<long long>(em, 1, kMaxEmPixels));
  }

  struct TUnits {
    long long em = 0;
    long long cell = 0;
    bool known = false;
  };
  const TUnits& UnitsFor(bool bold) {
    TUnits& u = units_[bold ? 1 : 0];
    if (!u.known) {
      u.known = true;
      FT_Face face = nullptr;
      if (library_ && FT_New_Memory_Face(library_, Data(bold), static_cast<FT_Long>(Size(bold)), 0, &face) == 0) {
        u.em = face->units_per_EM;
        u.cell = static_cast<long long>(face->ascender) - face->descender;
        FT_Done_Face(face);
      }
    }
    return u;
  }

  std::unique_ptr<TSizedFace> OpenFace(bool bold, int em) {
    auto sized = std::make_unique<TSizedFace>();
    if (library_ && FT_New_Memory_Face(library_, Data(bold), static_cast<FT_Long>(Size(bold)), 0, &sized->face) == 0 &&
        FT_Set_Pixel_Sizes(sized->face, 0, static_cast<FT_UInt>(em)) == 0) {
      const FT_Size_Metrics& m = sized->face->size->metrics;
      sized->metrics.Ascent = static_cast<int>((m.ascender + 63) >> 6);
      sized->metrics.Descent = static_cast<int>((-m.descender + 63) >> 6);
    } else {
      // No font engine: plausible metrics, blank glyphs.
      if (sized->face) FT_Done_Face(sized->face);
      sized->face = nullptr;
      sized->metrics.Ascent = (em * 9 + 9) / 10;
      sized->metrics.Descent = (em * 2 + 9) / 10;
    }
    sized->metrics.EmPixels = em;
    sized->metrics.Height = sized->metrics.Ascent + sized->metrics.Descent;
    return sized;
  }

  static std::unique_ptr<TGlyphImage> Render(TSizedFace& sized, char32_t cp, bool smooth) {
    auto glyph = std::make_unique<TGlyphImage>();
    glyph->Advance = (sized.metrics.EmPixels + 1) / 2;
    FT_Face face = sized.face;
    if (!face) return glyph;
    // Hinted for binary output in both modes, so that advances (and so every
    // measurement) do not depend on the smoothing.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    glyph->Advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return glyph;
    const FT_Bitmap& bm = slot->bitmap;
    glyph->Left = slot->bitmap_left;
    glyph->Top = slot->bitmap_top;
    glyph->Width = static_cast<int>(bm.width);
    glyph->Rows = static_cast<int>(bm.rows);
    glyph->Coverage.assign(static_cast<size_t>(glyph->Width) * glyph->Rows, 0);
    for (int y = 0; y < glyph->Rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* out = glyph->Coverage.data() + static_cast<size_t>(y) * glyph->Width;
      for (int x = 0; x < glyph->Width; ++x) {
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else
          out[x] = row[x];
      }
    }
    return glyph;
  }

  std::mutex lock_;
  FT_Library library_ = nullptr;
  std::map<std::pair<bool, int>, std::unique_ptr<TSizedFace>> faces_;
  TUnits units_[2];
};

TGlyphCache& Cache() {
  static TGlyphCache cache;
  return cache;
}

}  // namespace

TFontMetrics MetricsOf(const TFont& font) {
  auto& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.Lock());
  return cache.FaceFor(font).metrics;
}

int TextWidthOf(const TFont& font, std::string_view utf8) {
  auto& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.Lock());
  TSizedFace& sized = cache.FaceFor(font);
  int width = 0;
  for (size_t pos = 0; pos < utf8.size();) width += cache.GlyphFor(sized, NextCodePoint(utf8, pos), false).Advance;
  return width;
}

std::vector<TPlacedGlyph> LayoutText(const TFont& font, std::string_view utf8, bool smooth) {
  std::vector<TPlacedGlyph> placed;
  auto& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.Lock());
  TSizedFace& sized = cache.FaceFor(font);
  int x = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const TGlyphImage& glyph = cache.GlyphFor(sized, NextCodePoint(utf8, pos), smooth);
    placed.push_back({&glyph, x});
    x += glyph.Advance;
  }
  return placed;
}

}  // namespace quellar::ui
