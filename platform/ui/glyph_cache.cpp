#include "platform/ui/glyph_cache.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/glyph_atlas.h"
#include "platform/ui/utf8.h"

namespace quellar::ui {

namespace {

// The atlas's glyphs as glyph images, made once: [binary, smooth][glyph index].
struct TAtlasImages {
  std::vector<TGlyphImage> images[2];

  TAtlasImages() {
    for (int mode = 0; mode < 2; ++mode) {
      // Images keep the order of kGlyphs, so an index into that table also finds the image in
      // either mode.
      images[mode].resize(atlas::kGlyphCount);
      for (size_t i = 0; i < atlas::kGlyphCount; ++i) {
        const atlas::TAtlasGlyph& g = atlas::kGlyphs[i];
        const atlas::TAtlasImage& image = mode ? g.Smooth : g.Binary;
        TGlyphImage& out = images[mode][i];
        out.Left = image.Left;
        out.Top = image.Top;
        out.Width = image.Width;
        out.Rows = image.Rows;
        out.Advance = g.Advance;
        const uint8_t* coverage = atlas::kCoverage + image.Offset;
        out.Coverage.assign(coverage, coverage + static_cast<size_t>(image.Width) * image.Rows);
      }
    }
  }
};

const TAtlasImages& Images() {
  // Initialisation of a local static is thread-safe, and the table is const afterwards, so readers
  // need no lock.
  static const TAtlasImages images;
  return images;
}

// A size the atlas does not hold: metrics from the face's design metrics and one
// blank glyph for every code point.
struct TStandIn {
  TFontMetrics metrics;
  TGlyphImage blank;
};

// Rounds up for units of 0 or more: 900 units at em 11 with 1000 units per em are 9.9 pixels and
// give 10.
int ScaledUp(long long units, int em, int unitsPerEm) {
  return static_cast<int>((units * em + unitsPerEm - 1) / unitsPerEm);
}

const TStandIn& StandInFor(atlas::TFontKey key) {
  static std::mutex lock;
  static std::map<std::pair<bool, int>, std::unique_ptr<TStandIn>> standIns;
  std::lock_guard<std::mutex> hold(lock);
  // The lock covers both lookup and filling. Entries are never erased or changed once filled, so
  // the returned reference outlives the lock.
  auto& slot = standIns[{key.Bold, key.EmPixels}];
  if (!slot) {
    slot = std::make_unique<TStandIn>();
    const atlas::TFaceMetrics& face = atlas::kFaces[key.Bold ? 1 : 0];
    slot->metrics.EmPixels = key.EmPixels;
    slot->metrics.Ascent = ScaledUp(face.Ascender, key.EmPixels, face.UnitsPerEm);
    // Descender is negated to give a positive distance below the baseline.
    slot->metrics.Descent = ScaledUp(-static_cast<long long>(face.Descender), key.EmPixels, face.UnitsPerEm);
    slot->metrics.Height = slot->metrics.Ascent + slot->metrics.Descent;
    // Half an em, rounded up: 15 gives 8. Width and Rows stay 0, so the blank moves the pen but
    // paints nothing.
    slot->blank.Advance = (key.EmPixels + 1) / 2;
  }
  return *slot;
}

// Where the glyphs of one font come from.
class TFontGlyphs {
 public:
  explicit TFontGlyphs(const TFont& font) : key_(atlas::KeyOf(font)), held_(atlas::FindFont(key_)) {
    if (held_) {
      const atlas::TAtlasGlyph* question = atlas::FindGlyph(*held_, U'?');
      questionIndex_ = question ? static_cast<size_t>(question - atlas::kGlyphs) : kNone;
    } else {
      // standIn_ is set exactly when held_ is null; Metrics and Glyph rely on this when they
      // dereference either one.
      standIn_ = &StandInFor(key_);
    }
  }

  TFontMetrics Metrics() const {
    if (!held_) return standIn_->metrics;
    return {held_->EmPixels, held_->Ascent, held_->Descent, held_->Ascent + held_->Descent};
  }

  const TGlyphImage& Glyph(char32_t cp, bool smooth) const {
    if (held_) {
      const atlas::TAtlasGlyph* g = atlas::FindGlyph(*held_, cp);
      const size_t index = g ? static_cast<size_t>(g - atlas::kGlyphs) : questionIndex_;
      if (index != kNone) return Images().images[smooth ? 1 : 0][index];
      // Reached when a held font has neither the character nor a question mark.
      return StandInFor(key_).blank;
    }
    return standIn_->blank;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  atlas::TFontKey key_;
  const atlas::TAtlasFont* held_ = nullptr;
  const TStandIn* standIn_ = nullptr;
  size_t questionIndex_ = kNone;
};

}  // namespace

TFontMetrics MetricsOf(const TFont& font) { return TFontGlyphs(font).Metrics(); }

int TextWidthOf(const TFont& font, std::string_view utf8) {
  const TFontGlyphs glyphs(font);
  int width = 0;
  // The loop has no step of its own and relies on NextCodePoint to advance pos. Binary images
  // serve for measuring because both modes carry the same advance.
  for (size_t pos = 0; pos < utf8.size();) width += glyphs.Glyph(NextCodePoint(utf8, pos), false).Advance;
  return width;
}

std::vector<TPlacedGlyph> LayoutText(const TFont& font, std::string_view utf8, bool smooth) {
  const TFontGlyphs glyphs(font);
  std::vector<TPlacedGlyph> placed;
  int x = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const TGlyphImage& glyph = glyphs.Glyph(NextCodePoint(utf8, pos), smooth);
    // The pen position is stored before the advance is added: advances of 6 and 3 place two glyphs
    // at 0 and 6.
    placed.push_back({&glyph, x});
    x += glyph.Advance;
  }
  return placed;
}

}  // namespace quellar::ui
