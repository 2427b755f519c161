/*
 * Collects what went wrong while an input was read and words it for the user at the end. Damaged
 * adds to running totals and Changed keeps one entry for each kind of change, so a badly broken
 * file still gives a short list. Sentences changes none of this: it joins the notes with the
 * counts its caller passes in, and turns frame positions into times with rate_ and ClockTime.
 */
#include "renderer/lib/read_notes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qhost {

std::string ClockTime(double seconds, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Rounded to whole units before the split, so that a carry reaches the minutes: 59.96 s with one
  // decimal is 600 units, giving "1:00.0" and not "0:60.0". Negative times count as 0.
  const auto units = static_cast<int64_t>(std::llround(std::max(0.0, seconds) * scale));
  const int64_t whole = units / static_cast<int64_t>(scale);
  const int64_t fraction = units % static_cast<int64_t>(scale);
  char text[64];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
  std::string s = text;
  if (decimals > 0) {
    // Zeros in front keep the fraction's place value: 1.05 s with three decimals leaves 50 of 1050
    // units, written as "050".
    const std::string digits = std::to_string(fraction);
    s += "." +
         std::string(static_cast<size_t>(decimals) - std::min(digits.size(), static_cast<size_t>(decimals)), '0') +
         digits;
  }
  return s;
}

void tReadNotes::Damaged(int64_t at, int packets, int64_t frames) {
  if (packets == 0 && frames <= 0) return;
  damagedPackets_ += packets;
  // Adds 1 only when no packet was damaged, so one call counts either as packets or as a gap,
  // never as both.
  gaps_ += packets == 0;
  silence_ += frames;
  // Keeps the position of the first call, not the smallest one, so calls are expected in stream
  // order.
  if (firstDamage_ < 0) firstDamage_ = at;
}

void tReadNotes::Changed(int64_t at, const std::string& what, const std::string& from, const std::string& to,
                         const std::string& kept) {
  // A later change of the same kind only raises the count; its position and its values are
  // dropped.
  for (tChange& c : changes_)
    if (c.what == what) {
      ++c.count;
      return;
    }
  changes_.push_back({at, what, from, to, kept, 1});
}

std::vector<std::string> tReadNotes::Sentences(const tNonFiniteCount& nonFinite, int64_t decoded,
                                               int64_t headerFrames) const {
  std::vector<std::string> s;
  auto at = [&](int64_t frame) { return ClockTime(static_cast<double>(frame) / rate_, 3); };
  if (nonFinite.count > 0)
    s.push_back(std::to_string(nonFinite.count) +
                (nonFinite.count == 1 ? " sample was not a number (NaN or infinite) and was made silent; it is at "
                                      : " samples were not numbers (NaN or infinite) and were made silent; the first "
                                        "at ") +
                at(nonFinite.firstFrame) + " (sample " + std::to_string(nonFinite.firstFrame) + ")");
  // firstDamage_ is set only by a call that added a packet, a gap or silence; -1 means there were
  // none.
  if (firstDamage_ >= 0) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(silence_) / rate_);
    std::string what;
    if (damagedPackets_ > 0)
      what = std::to_string(damagedPackets_) + (damagedPackets_ == 1 ? " damaged packet" : " damaged packets");
    if (gaps_ > 0)
      what += (what.empty() ? "" : " and ") + std::to_string(gaps_) +
              (gaps_ == 1 ? " gap in its timestamps" : " gaps in its timestamps");
    s.push_back(what + " replaced by " + seconds + " s of silence, the first at " + at(firstDamage_));
  }
  for (const tChange& c : changes_)
    s.push_back("the " + c.what + " changes at " + at(c.at) + " from " + c.from + " to " + c.to +
                (c.count > 1 ? " (and " + std::to_string(c.count - 1) + " more times)" : "") + "; converted to " +
                c.kept);
  // A shortfall of up to a tenth of a second is let pass: at 44100 Hz the file must lack more than
  // 4410 frames. A header length of 0 or less gives no sentence.
  if (headerFrames > 0 && decoded < headerFrames - rate_ / 10)
    s.push_back("ends early: the file stops at " + ClockTime(static_cast<double>(decoded) / rate_, 1) + " of the " +
                ClockTime(static_cast<double>(headerFrames) / rate_, 1) + " its header gives");
  return s;
}

}  // namespace qhost
