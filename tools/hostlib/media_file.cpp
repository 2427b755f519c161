/*
 * Decodes a media file's audio to interleaved floats with the FFmpeg libraries, and converts
 * sample rates. Open() builds a complete decoder state and installs it only when its checks have
 * passed; Read() then serves frames from a buffer that DecodeMore() refills, from packet to
 * decoder to sample format converter. Damaged packets are counted and skipped, while a failure
 * that stops decoding leaves its reason in failure_, as Read() returns just a count.
 * tRateConverter sits in front of another sink, and needs Flush() after the last Write().
 */
#include "tools/hostlib/media_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "tools/hostlib/sound_file.h"

namespace qhost {

namespace {

// What the help and messages say is read.
constexpr const char* kReadableFormats = "WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3, M4A/AAC and most other audio files";
// Decoder errors in a row after which a file counts as unreadable rather than damaged.
constexpr int kMaxErrorsInARow = 100;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void QuietLibraries() {
  // The log level is global to the process and files may be opened from several threads, so it is
  // set once.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });  // failures are reported here, in one line
}

// The first dictionary wins; a tag present but empty counts as missing, and the search goes on to
// the second.
std::string Tag(const AVDictionary* a, const AVDictionary* b, const char* key) {
  for (const AVDictionary* d : {a, b})
    if (const AVDictionaryEntry* e = av_dict_get(d, key, nullptr, 0); e && e->value && *e->value) return e->value;
  return "";
}

// Keys are compared in lower case and the first value stays: with a "TITLE" already taken from the
// container, a stream's "title" is dropped.
void AddTags(const AVDictionary* d, std::vector<std::pair<std::string, std::string>>* tags) {
  for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX));) {
    std::string key = e->key;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!e->value || !*e->value) continue;
    if (std::none_of(tags->begin(), tags->end(), [&](const auto& t) { return t.first == key; }))
      tags->emplace_back(key, e->value);
  }
}

// Takes the first attached picture that has data and ignores later ones.
tCoverPicture CoverOf(const AVFormatContext& format) {
  tCoverPicture cover;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream& s = *format.streams[i];
    if (!(s.disposition & AV_DISPOSITION_ATTACHED_PIC) || s.attached_pic.size <= 0) continue;
    cover.data.assign(reinterpret_cast<const char*>(s.attached_pic.data), static_cast<size_t>(s.attached_pic.size));
    const AVCodecID id = s.codecpar->codec_id;
    cover.mime = id == AV_CODEC_ID_PNG ? "image/png" : id == AV_CODEC_ID_MJPEG ? "image/jpeg" : "";
    if (const AVDictionaryEntry* e = av_dict_get(s.metadata, "title", nullptr, 0)) cover.description = e->value;
    break;
  }
  return cover;
}

// Describes how the file stores its samples, not how they are decoded. Codecs that are unknown or
// not marked lossless keep the default value.
tSourceEncoding EncodingOf(const AVCodecParameters& par, AVSampleFormat decoded) {
  tSourceEncoding e;
  const AVCodecDescriptor* d = avcodec_descriptor_get(par.codec_id);
  if (!d || !(d->props & AV_CODEC_PROP_LOSSLESS)) return e;  // lossy
  const AVSampleFormat packed = av_get_packed_sample_fmt(decoded);
  if (packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL) {
    e.kind = tSourceEncoding::tKind::Float;
    return e;
  }
  // The stored depth is tried first, then the codec's fixed sample size, then the width of the
  // decoded sample. The order matters: 24-bit FLAC decodes into 32-bit samples and would otherwise
  // be taken for 32.
  int bits = par.bits_per_raw_sample;
  if (bits <= 0) bits = av_get_bits_per_sample(par.codec_id);
  if (bits <= 0) bits = 8 * av_get_bytes_per_sample(decoded);
  e.kind = tSourceEncoding::tKind::Pcm;
  // Rounded up to a whole number of bytes, at most 32: 20 bits become 24.
  e.bits = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  return e;
}

}  // namespace

struct tMediaReader::tImpl {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* converter = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool demuxed = false;  // every packet read
  bool flushed = false;  // the decoder told that no more come
  bool ended = false;
  std::vector<float> pending;  // decoded, interleaved, not yet read
  size_t pendingAt = 0;

  // These calls accept null pointers, so a state abandoned halfway through Open() is released by
  // the same path as a complete one.
  ~tImpl() {
    swr_free(&converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
};

// Defined here, where tImpl is complete, as the owning pointer needs that to delete it.
tMediaReader::tMediaReader() = default;
tMediaReader::~tMediaReader() = default;

bool tMediaReader::Open(const std::string& path, std::string* error) {
  QuietLibraries();
  // The earlier file is closed before anything is checked, so after a failed Open() Read() returns
  // 0 rather than frames of the old file.
  impl_.reset();
  path_ = path;
  if (!CheckInputFile(path, error)) return false;
  auto impl = std::make_unique<tImpl>();
  // Returns false so that a failing step can report and leave in one statement; the local impl
  // then frees what was opened so far.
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
  info.codec = codec->name;
  info.encoding = EncodingOf(*stream->codecpar, impl->decoder->sample_fmt);
  // An estimate in frames from the stream's own clock, else from the container's, which counts
  // microseconds. 2500 ticks of 1/1000 s at 44100 Hz give 110250 frames, as do 2500000
  // microseconds.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    info.estimatedFrames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, info.sampleRate});
  else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
    info.estimatedFrames = av_rescale(impl->format->duration, info.sampleRate, AV_TIME_BASE);
  info.title = Tag(impl->format->metadata, stream->metadata, "title");
  info.artist = Tag(impl->format->metadata, stream->metadata, "artist");
  // The container's tags go in before the stream's and therefore take precedence, the same order
  // as for title and artist above.
  AddTags(impl->format->metadata, &info.tags);
  AddTags(stream->metadata, &info.tags);
  info.cover = CoverOf(*impl->format);
  info_ = info;
  failure_.clear();
  damaged_ = 0;
  impl_ = std::move(impl);
  return true;
}

// Refills pending with at least one frame and returns true, or returns false at the end or on
// failure; failure_ tells the two apart. The decoder is asked for a frame before another packet is
// read, since one packet may yield several frames or none.
bool tMediaReader::DecodeMore() {
  tImpl& m = *impl_;
  int errorsInARow = 0;
  // Returns true while decoding may go on. The hundredth error without a good frame or an accepted
  // packet in between gives up.
  auto damaged = [&] {
    ++damaged_;
    if (++errorsInARow < kMaxErrorsInARow) return true;
    failure_ = "cannot decode " + path_ + ": too many damaged packets in a row";
    return false;
  };
  for (;;) {
    const int r = avcodec_receive_frame(m.decoder, m.frame);
    if (r == 0) {
      errorsInARow = 0;
      const AVFrame& f = *m.frame;
      // Read() splits the buffer by the channel count found in Open(), so a frame with another
      // count would shift samples between channels.
      if (f.ch_layout.nb_channels != info_.channels) {
        failure_ = "cannot decode " + path_ + ": its channel count changes";
        av_frame_unref(m.frame);
        return false;
      }
      // Made from the first decoded frame, whose format is certain by then. Input and output rates
      // are the same: only the sample type and the interleaving change.
      if (!m.converter) {
        AVChannelLayout layout{};
        av_channel_layout_copy(&layout, &f.ch_layout);
        const int made = swr_alloc_set_opts2(&m.converter, &layout, AV_SAMPLE_FMT_FLT, f.sample_rate, &layout,
                                             static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (made < 0 || swr_init(m.converter) < 0) {
          failure_ = "cannot decode " + path_ + ": unsupported sample format";
          av_frame_unref(m.frame);
          return false;
        }
      }
      // An upper bound, used to size the buffer before converting; afterwards it is cut to what
      // really came out. 1024 stereo frames end as 2048 floats.
      const int room = swr_get_out_samples(m.converter, f.nb_samples);
      m.pending.resize(static_cast<size_t>(std::max(room, 0)) * static_cast<size_t>(info_.channels));
      uint8_t* out = reinterpret_cast<uint8_t*>(m.pending.data());
      const int got = swr_convert(m.converter, &out, room, const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
      av_frame_unref(m.frame);
      m.pending.resize(static_cast<size_t>(std::max(got, 0)) * static_cast<size_t>(info_.channels));
      m.pendingAt = 0;
      // The converter may give nothing for a frame. Returning true then would break the promise of
      // at least one frame.
      if (!m.pending.empty()) return true;
      continue;
    }
    if (r == AVERROR_EOF) return false;
    if (r != AVERROR(EAGAIN)) {
      if (!damaged()) return false;
      continue;
    }
    // The decoder wants input but the file has no more. A null packet, sent once, makes it give up
    // the frames it still holds back.
    if (m.demuxed) {
      if (m.flushed) return false;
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
    // Packets of other streams, such as video, are skipped, but they still reach the unref below,
    // which frees the data av_read_frame() handed over.
    if (m.packet->stream_index == m.stream) {
      const int sent = avcodec_send_packet(m.decoder, m.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN) && !damaged()) {
        av_packet_unref(m.packet);
        return false;
      }
      if (sent >= 0) errorsInARow = 0;
    }
    av_packet_unref(m.packet);
  }
}

// Fills the request across as many decoded frames as it takes, so a count below the one asked for
// means the end or a failure. Frames decoded before a failure are still delivered.
int64_t tMediaReader::Read(float* interleaved, int64_t frames) {
  if (!impl_ || frames <= 0) return 0;
  tImpl& m = *impl_;
  const size_t channels = static_cast<size_t>(info_.channels);
  int64_t done = 0;
  while (done < frames) {
    if (m.pendingAt >= m.pending.size()) {
      if (m.ended || !DecodeMore()) {
        // Stays set, so that later calls return 0 without entering the decoder again.
        m.ended = true;
        break;
      }
    }
    // With 1024 stereo frames pending and 700 asked for, 700 are copied and pendingAt becomes
    // 1400; the next call begins with the remaining 324.
    const size_t available = (m.pending.size() - m.pendingAt) / channels;
    const size_t n = std::min(available, static_cast<size_t>(frames - done));
    std::copy_n(m.pending.data() + m.pendingAt, n * channels, interleaved + static_cast<size_t>(done) * channels);
    m.pendingAt += n * channels;
    done += static_cast<int64_t>(n);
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

// A constructor has no error to return, so a failed setup leaves swr null, and the first Convert()
// reports it.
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

// Shared by Write() and Flush(): null input with 0 frames tells the resampler that the signal has
// ended. frames is narrowed to int, so a block must fit in one.
bool tRateConverter::Convert(const float* interleaved, int64_t frames, std::string* error) {
  if (!impl_->swr) {
    *error = "cannot convert " + std::to_string(impl_->fromRate) + " Hz to " + std::to_string(impl_->toRate) + " Hz";
    return false;
  }
  // Counts what the resampler still holds as well as the new input, so the output buffer has room
  // for both.
  const int room = swr_get_out_samples(impl_->swr, static_cast<int>(frames));
  impl_->out.resize(static_cast<size_t>(std::max(room, 0)) * static_cast<size_t>(impl_->channels));
  uint8_t* out = reinterpret_cast<uint8_t*>(impl_->out.data());
  const uint8_t* in = reinterpret_cast<const uint8_t*>(interleaved);
  const int got = swr_convert(impl_->swr, &out, room, interleaved ? &in : nullptr, static_cast<int>(frames));
  if (got < 0) {
    *error = "cannot convert the rate: " + AvError(got);
    return false;
  }
  // No output is a success: the resampler can hold back early input until more arrives, and the
  // sink is then not called.
  return got == 0 || sink_.Write(impl_->out.data(), got, error);
}

bool tRateConverter::Write(const float* interleaved, int64_t frames, std::string* error) {
  return frames <= 0 || Convert(interleaved, frames, error);
}

// Pushes out the frames the resampler keeps for its filter. Without this call the end of the
// signal would be missing.
bool tRateConverter::Flush(std::string* error) { return Convert(nullptr, 0, error); }

}  // namespace qhost
