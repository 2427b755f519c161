// Integer points and rectangles in pixels. A rectangle holds the pixels from
// (Left, Top) up to but excluding (Right, Bottom); it is empty when either extent
// is zero or negative.
#pragma once

#include <algorithm>

namespace quellar::ui {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  static constexpr TRect FromSize(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
  }
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  constexpr TRect Offset(int dx, int dy) const { return TRect{Left + dx, Top + dy, Right + dx, Bottom + dy}; }

  // Common part; an empty result is returned as all zeros.
  constexpr TRect Intersect(const TRect& o) const {
    TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
  }
  constexpr bool Intersects(const TRect& o) const { return !Intersect(o).IsEmpty(); }
  // Smallest rectangle holding both; an empty side is ignored.
  constexpr TRect Union(const TRect& o) const {
    if (IsEmpty()) return o.IsEmpty() ? TRect{} : o;
    if (o.IsEmpty()) return *this;
    return TRect{std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom)};
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace quellar::ui
