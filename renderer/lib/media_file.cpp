#include "renderer/lib/media_file.h"

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "renderer/lib/media_tags.h"
#include "renderer/lib/read_notes.h"
#include "renderer/lib/sample_check.h"

namespace qhost {

namespace {

// What the help and messages say is read.
constexpr const char* kReadableFormats = "WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3, M4A/AAC and most other audio files";
// Decoder errors in a row after which a file counts as unreadable rather than damaged.
constexpr int kMaxErrorsInARow = 100;

// An input path that exists, is no folder and may be read; false with the one-line
// reason a user is shown otherwise ("input not found: ...", "... is a folder").
bool CheckInputFile(const std::string& path, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    *error = (errno == ENOENT ? "input not found: " + path : "cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = "cannot read " + path + ": is a folder";
    return false;
  }
  if (access(path.c_str(), R_OK) != 0) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });  // failures are reported here, in one line
}

std::string LayoutName(const AVChannelLayout& layout) {
  char text[128] = {};
  if (av_channel_layout_describe(&layout, text, sizeof text) < 0)
    return std::to_string(layout.nb_channels) + " channels";
  return text;
}

std::string FormatName(int format) {
  const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(format));
  return name ? name : "unknown";
}

tSourceEncoding EncodingOf(const AVCodecParameters& par, AVSampleFormat decoded) {
  tSourceEncoding e;
  const AVCodecDescriptor* d = avcodec_descriptor_get(par.codec_id);
  if (!d || !(d->props & AV_CODEC_PROP_LOSSLESS)) return e;  // lossy
  const AVSampleFormat packed = av_get_packed_sample_fmt(decoded);
  if (packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL) {
    e.kind = tSourceEncoding::tKind::Float;
    return e;
  }
  int bits = par.bits_per_raw_sample;
  if (bits <= 0) bits = av_get_bits_per_sample(par.codec_id);
  if (bits <= 0) bits = 8 * av_get_bytes_per_sample(decoded);
  e.kind = tSourceEncoding::tKind::Pcm;
  e.bits = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  return e;
}

}  // namespace

bool HasAudio(const std::string& path) {
  QuietLibraries();
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  // Playlists (.m3u8, ffconcat lists) point at other files: they are not audio themselves.
  const std::string kind = format->iformat->name;
  if (kind == "hls" || kind == "concat") {
    avformat_close_input(&format);
    return false;
  }
  auto audio = [&] {
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
    return false;
  };
  // Formats whose streams show up only in their packets are read a little further.
  const bool has = audio() || ((format->ctx_flags & AVFMTCTX_NOHEADER) &&
                               avformat_find_stream_info(format, nullptr) >= 0 && audio());
  avformat_close_input(&format);
  return has;
}

struct tMediaReader::tImpl {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* converter = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational timeBase{0, 1};
  bool demuxed = false;  // every packet read
  bool flushed = false;  // the decoder told that no more come
  bool ended = false;
  // What the converter takes (the frames' rate, layout and format when it was set up),
  // and what every frame is converted to (the stream's as it starts).
  int inRate = 0, inFormat = -1;
  AVChannelLayout inLayout{}, outLayout{};
  AVChannelLayout frameLayout{};  // the frames' layout as they give it (perhaps without an order)
  // Decoded, interleaved, not yet read; `silence` frames of zeros go in before the
  // sample at `silenceAt`.
  std::vector<float> pending;
  size_t pendingAt = 0, silenceAt = 0;
  int64_t silence = 0;
  int64_t produced = 0;  // frames put out so far, silence included
  // The timeline: where the last decoded frame ended (stream time base; AV_NOPTS_VALUE
  // before the first), and the damaged packets since then with their estimated length.
  int64_t lastEnd = AV_NOPTS_VALUE;
  int damagedSince = 0;
  int64_t damagedBytes = 0, damagedDuration = 0;
  // Good packets' bytes and length, for the length of a damaged packet that swallowed more.
  int64_t goodBytes = 0, goodDuration = 0;
  tNonFiniteCount nonFinite;
  tReadNotes notes{1};

  ~tImpl() {
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&frameLayout);
    swr_free(&converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
};

tMediaReader::tMediaReader() = default;
tMediaReader::~tMediaReader() = default;

bool tMediaReader::Open(const std::string& path, std::string* error) {
  QuietLibraries();
  impl_.reset();
  path_ = path;
  if (!CheckInputFile(path, error)) return false;
  auto impl = std::make_unique<tImpl>();
  auto unsupported = [&](const std::string& why) {
    *error = "unsupported audio file " + path + ": " + why + " (reads " + kReadableFormats + ")";
    return false;
  };
  if (const int r = avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr); r < 0)
    return unsupported(AvError(r));
  if (const int r = avformat_find_stream_info(impl->format, nullptr); r < 0) return unsupported(AvError(r));
  const AVCodec* codec = nullptr;
  impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (impl->stream == AVERROR_STREAM_NOT_FOUND) return unsupported("no audio in it");
  if (impl->stream < 0 || !codec) return unsupported("no decoder for its audio");
  const AVStream* stream = impl->format->streams[impl->stream];
  impl->timeBase = stream->time_base;
  impl->decoder = avcodec_alloc_context3(codec);
  if (!impl->decoder || avcodec_parameters_to_context(impl->decoder, stream->codecpar) < 0)
    return unsupported("cannot set up its decoder");
  impl->decoder->thread_count = 1;  // files are decoded side by side, one thread each
  if (const int r = avcodec_open2(impl->decoder, codec, nullptr); r < 0) return unsupported(AvError(r));
  impl->packet = av_packet_alloc();
  impl->frame = av_frame_alloc();

  tMediaInfo info;
  info.sampleRate = impl->decoder->sample_rate;
  info.channels = impl->decoder->ch_layout.nb_channels;
  if (info.sampleRate <= 0 || info.channels <= 0) return unsupported("no sample rate or no channels");
  if (info.sampleRate < kMinSampleRate || info.sampleRate > kMaxSampleRate)
    return unsupported("its sample rate of " + std::to_string(info.sampleRate) + " Hz is outside " +
                       std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz");
  if (impl->decoder->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ||
      impl->decoder->ch_layout.order == AV_CHANNEL_ORDER_CUSTOM)
    av_channel_layout_copy(&impl->outLayout, &impl->decoder->ch_layout);
  else
    av_channel_layout_default(&impl->outLayout, info.channels);
  for (int c = 0; c < info.channels; ++c) {
    char name[32] = {};
    av_channel_name(name, sizeof name, av_channel_layout_channel_from_index(&impl->outLayout, c));
    info.channelNames.emplace_back(name);
  }
  info.layout = LayoutName(impl->outLayout);
  info.codec = codec->name;
  info.encoding = EncodingOf(*stream->codecpar, impl->decoder->sample_fmt);
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    info.estimatedFrames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, info.sampleRate});
  else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
    info.estimatedFrames = av_rescale(impl->format->duration, info.sampleRate, AV_TIME_BASE);
  info.tags = TagsOf(impl->format->metadata, stream->metadata);
  info.title = TagOf(info.tags, "title");
  info.artist = TagOf(info.tags, "artist");
  info.cover = CoverOf(*impl->format);
  impl->notes = tReadNotes(info.sampleRate);
  info_ = info;
  failure_.clear();
  impl_ = std::move(impl);
  return true;
}

std::vector<std::string> tMediaReader::Notes() const {
  if (!impl_) return {};
  const tImpl& m = *impl_;
  // A length from the bit rate is a guess: being shorter than it is no news.
  const bool headerKnows = m.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
  return m.notes.Sentences(m.nonFinite, m.produced, m.ended && headerKnows ? info_.estimatedFrames : 0);
}

// The length that damaged packets stood for (time base units): their durations, one
// codec frame each. Where their bytes are many more than good packets hold in that time
// (the parser swallowed several damaged frames into one packet), the length goes by the
// good packets' bytes per unit of time instead, in whole packet durations.
static int64_t DamagedDuration(int packets, int64_t bytes, int64_t duration, int64_t goodBytes, int64_t goodDuration) {
  if (packets <= 0 || duration <= 0 || goodBytes <= 0 || goodDuration <= 0) return duration;
  const double one = static_cast<double>(duration) / packets;
  const double byBytes =
      static_cast<double>(bytes) * static_cast<double>(goodDuration) / static_cast<double>(goodBytes);
  return byBytes > 1.5 * static_cast<double>(duration) ? static_cast<int64_t>(one * std::llround(byBytes / one))
                                                       : duration;
}

bool tMediaReader::DecodeMore() {
  tImpl& m = *impl_;
  const AVRational outRate{1, info_.sampleRate};
  int errorsInARow = 0;
  auto damaged = [&](const AVPacket* p) {
    ++m.damagedSince;
    if (p && p->duration > 0) {
      m.damagedBytes += p->size;
      m.damagedDuration += p->duration;
    }
    if (++errorsInARow < kMaxErrorsInARow) return true;
    failure_ = "cannot decode " + path_ + ": too many damaged packets in a row";
    return false;
  };
  m.pending.clear();
  m.pendingAt = m.silenceAt = 0;
  m.silence = 0;
  // Converted output after what is pending.
  auto convert = [&](const uint8_t** in, int samples) {
    const int room = swr_get_out_samples(m.converter, samples);
    const size_t at = m.pending.size();
    const size_t channels = static_cast<size_t>(info_.channels);
    m.pending.resize(at + static_cast<size_t>(std::max(room, 0)) * channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(m.pending.data() + at);
    const int got = swr_convert(m.converter, &out, room, in, samples);
    m.pending.resize(at + static_cast<size_t>(std::max(got, 0)) * channels);
    m.produced += std::max(got, 0);
  };
  // The converter for this frame's rate, layout and format; what an earlier one still
  // holds goes out first.
  auto setUp = [&](const AVFrame& f) {
    const bool same = m.converter && f.sample_rate == m.inRate && f.format == m.inFormat &&
                      av_channel_layout_compare(&f.ch_layout, &m.frameLayout) == 0;
    if (same) return true;
    if (m.converter) {
      convert(nullptr, 0);
      if (f.sample_rate != m.inRate)
        m.notes.Changed(m.produced, "sample rate", std::to_string(m.inRate) + " Hz",
                        std::to_string(f.sample_rate) + " Hz", std::to_string(info_.sampleRate) + " Hz");
      if (av_channel_layout_compare(&f.ch_layout, &m.frameLayout) != 0)
        m.notes.Changed(m.produced, "channel layout", LayoutName(m.inLayout), LayoutName(f.ch_layout),
                        LayoutName(m.outLayout));
      if (f.format != m.inFormat)
        m.notes.Changed(m.produced, "sample format", FormatName(m.inFormat), FormatName(f.format), "32-bit float");
      swr_free(&m.converter);
    }
    av_channel_layout_uninit(&m.inLayout);
    av_channel_layout_uninit(&m.frameLayout);
    av_channel_layout_copy(&m.frameLayout, &f.ch_layout);
    if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&m.inLayout, f.ch_layout.nb_channels);
    else
      av_channel_layout_copy(&m.inLayout, &f.ch_layout);
    m.inRate = f.sample_rate;
    m.inFormat = f.format;
    const int made = swr_alloc_set_opts2(&m.converter, &m.outLayout, AV_SAMPLE_FMT_FLT, info_.sampleRate, &m.inLayout,
                                         static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr);
    if (made < 0 || swr_init(m.converter) < 0) {
      failure_ = "cannot decode " + path_ + ": cannot convert its audio (" + FormatName(f.format) + ", " +
                 LayoutName(f.ch_layout) + ", " + std::to_string(f.sample_rate) + " Hz)";
      return false;
    }
    return true;
  };
  // Silence for what was lost before this frame: the gap in the timestamps, or what
  // the damaged packets since the last frame stood for, whichever is longer.
  // What the damaged packets since the last frame stood for, in output frames.
  auto lost = [&] {
    const int64_t duration =
        DamagedDuration(m.damagedSince, m.damagedBytes, m.damagedDuration, m.goodBytes, m.goodDuration);
    m.damagedBytes = m.damagedDuration = 0;
    return av_rescale_q(duration, m.timeBase, outRate);
  };
  auto fillGap = [&](const AVFrame& f) {
    const int64_t start = f.best_effort_timestamp;
    int64_t gap = lost();
    // A lost packet leaves a gap of at least a frame. Smaller steps are the decoder's own:
    // Vorbis frames next to a change of block size carry timestamps up to half a block off,
    // one ahead and the next as far behind (a gap smaller than the frame after it), which
    // taken for gaps put 3 s of silence into a song of 3.5 minutes.
    if (start != AV_NOPTS_VALUE && m.lastEnd != AV_NOPTS_VALUE && start > m.lastEnd) {
      const int64_t step = av_rescale_q(start - m.lastEnd, m.timeBase, outRate);
      if (step >= av_rescale_q(f.nb_samples, AVRational{1, f.sample_rate}, outRate)) gap = std::max(gap, step);
    }
    // Less than a millisecond is rounding; more than ten minutes a broken timestamp.
    if (m.damagedSince > 0 || (gap > info_.sampleRate / 1000 && gap < 600LL * info_.sampleRate)) {
      m.notes.Damaged(m.produced, m.damagedSince, gap);
      m.silenceAt = m.pending.size();
      m.silence = gap;
      m.produced += gap;
    }
    m.damagedSince = 0;
    // A frame without a timestamp moves the end on by its length.
    const int64_t length =
        f.pkt_duration > 0 ? f.pkt_duration : av_rescale_q(f.nb_samples, AVRational{1, f.sample_rate}, m.timeBase);
    if (start != AV_NOPTS_VALUE)
      m.lastEnd = start + length;
    else if (m.lastEnd != AV_NOPTS_VALUE)
      m.lastEnd += length;
  };
  auto takeFrame = [&](AVFrame& f) {
    const AVSampleFormat format = static_cast<AVSampleFormat>(f.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = f.ch_layout.nb_channels;
    const size_t n = static_cast<size_t>(f.nb_samples) * static_cast<size_t>(planar ? 1 : channels);
    const int64_t at = m.produced;
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    if (packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL) {
      if (av_frame_make_writable(&f) < 0) return false;
      for (int p = 0; p < (planar ? channels : 1); ++p) {
        if (packed == AV_SAMPLE_FMT_FLT)
          SilenceNonFinite(reinterpret_cast<float*>(f.extended_data[p]), n, planar ? 1 : channels, at, &m.nonFinite);
        else
          SilenceNonFinite(reinterpret_cast<double*>(f.extended_data[p]), n, planar ? 1 : channels, at, &m.nonFinite);
      }
    }
    convert(const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
    return true;
  };
  for (;;) {
    const int r = avcodec_receive_frame(m.decoder, m.frame);
    if (r == 0) {
      errorsInARow = 0;
      const bool ok = setUp(*m.frame);
      if (ok) fillGap(*m.frame);
      const bool taken = ok && takeFrame(*m.frame);
      av_frame_unref(m.frame);
      if (!taken) {
        if (failure_.empty()) failure_ = "cannot decode " + path_ + ": out of memory";
        return false;
      }
      if (!m.pending.empty() || m.silence > 0) return true;
      continue;
    }
    if (r == AVERROR_EOF) break;
    if (r != AVERROR(EAGAIN)) {
      if (!damaged(nullptr)) return false;
      continue;
    }
    if (m.demuxed) {
      if (m.flushed) break;
      m.flushed = true;
      avcodec_send_packet(m.decoder, nullptr);
      continue;
    }
    const int read = av_read_frame(m.format, m.packet);
    if (read == AVERROR_EOF) {
      m.demuxed = true;
      continue;
    }
    if (read < 0) {
      failure_ = "cannot read " + path_ + ": " + AvError(read);
      return false;
    }
    if (m.packet->stream_index == m.stream) {
      const int sent = avcodec_send_packet(m.decoder, m.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN) && !damaged(m.packet)) {
        av_packet_unref(m.packet);
        return false;
      }
      if (sent >= 0) {
        errorsInARow = 0;
        if (m.packet->duration > 0) {
          m.goodBytes += m.packet->size;
          m.goodDuration += m.packet->duration;
        }
      }
    }
    av_packet_unref(m.packet);
  }
  // The end: what the converter holds, and silence for damaged packets at the end.
  if (m.converter) convert(nullptr, 0);
  if (m.damagedSince > 0) {
    const int64_t frames = lost();
    m.notes.Damaged(m.produced, m.damagedSince, frames);
    m.silenceAt = m.pending.size();
    m.silence = frames;
    m.produced += frames;
    m.damagedSince = 0;
  }
  return !m.pending.empty() || m.silence > 0;
}

int64_t tMediaReader::Read(float* interleaved, int64_t frames) {
  if (!impl_ || frames <= 0) return 0;
  tImpl& m = *impl_;
  const size_t channels = static_cast<size_t>(info_.channels);
  int64_t done = 0;
  while (done < frames) {
    if (m.pendingAt >= m.pending.size() && m.silence == 0) {
      if (m.ended || !DecodeMore()) {
        m.ended = true;
        break;
      }
    }
    float* to = interleaved + static_cast<size_t>(done) * channels;
    const int64_t want = frames - done;
    int64_t n = 0;
    if (m.pendingAt < m.silenceAt || (m.silence == 0 && m.pendingAt < m.pending.size())) {
      const size_t end = m.pendingAt < m.silenceAt ? m.silenceAt : m.pending.size();
      n = std::min<int64_t>(static_cast<int64_t>((end - m.pendingAt) / channels), want);
      std::copy_n(m.pending.data() + m.pendingAt, static_cast<size_t>(n) * channels, to);
      m.pendingAt += static_cast<size_t>(n) * channels;
    } else {
      n = std::min(m.silence, want);
      std::fill_n(to, static_cast<size_t>(n) * channels, 0.0f);
      m.silence -= n;
    }
    done += n;
  }
  return done;
}

struct tRateConverter::tImpl {
  SwrContext* swr = nullptr;
  std::vector<float> out;
  int channels = 0;
  int fromRate = 0;
  int toRate = 0;
  ~tImpl() { swr_free(&swr); }
};

tRateConverter::tRateConverter(tFrameSink& sink, int fromRate, int toRate) : impl_(new tImpl), sink_(sink) {
  impl_->channels = sink.Channels();
  impl_->fromRate = fromRate;
  impl_->toRate = toRate;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, impl_->channels);
  if (swr_alloc_set_opts2(&impl_->swr, &layout, AV_SAMPLE_FMT_FLT, toRate, &layout, AV_SAMPLE_FMT_FLT, fromRate, 0,
                          nullptr) < 0 ||
      swr_init(impl_->swr) < 0)
    swr_free(&impl_->swr);
  av_channel_layout_uninit(&layout);
}

tRateConverter::~tRateConverter() = default;

bool tRateConverter::Convert(const float* interleaved, int64_t frames, std::string* error) {
  if (!impl_->swr) {
    *error = "cannot convert " + std::to_string(impl_->fromRate) + " Hz to " + std::to_string(impl_->toRate) + " Hz";
    return false;
  }
  const int room = swr_get_out_samples(impl_->swr, static_cast<int>(frames));
  impl_->out.resize(static_cast<size_t>(std::max(room, 0)) * static_cast<size_t>(impl_->channels));
  uint8_t* out = reinterpret_cast<uint8_t*>(impl_->out.data());
  const uint8_t* in = reinterpret_cast<const uint8_t*>(interleaved);
  const int got = swr_convert(impl_->swr, &out, room, interleaved ? &in : nullptr, static_cast<int>(frames));
  if (got < 0) {
    *error = "cannot convert the rate: " + AvError(got);
    return false;
  }
  return got == 0 || sink_.Write(impl_->out.data(), got, error);
}

bool tRateConverter::Write(const float* interleaved, int64_t frames, std::string* error) {
  return frames <= 0 || Convert(interleaved, frames, error);
}

bool tRateConverter::Flush(std::string* error) { return Convert(nullptr, 0, error); }

}  // namespace qhost
