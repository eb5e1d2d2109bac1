/*
 * Encodes RGBA pictures into a video file through libavformat, libavcodec and libswscale. open
 * sets up the muxer, takes the first encoder of a list that this FFmpeg has, configures and opens
 * it, creates the file, writes the header and allocates one reusable frame. write scales each
 * picture into that frame, stamps it with the running frame count and drains the encoder's packets
 * into the file. finish flushes the encoder with a null frame, drains it, writes the trailer and
 * closes the file. Impl owns every FFmpeg object, and headerWritten and finished decide whether
 * write and finish may run.
 */
#include "generator/VideoWriter.hpp"

#include "generator/FFmpegError.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace rux::tessly {

struct VideoWriter::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::string encoder;
    std::string path;
    // Presentation stamp of the next frame in the codec time base of 1/fps, so it is also the
    // count of frames sent.
    std::int64_t next = 0;
    // Set only once open has got as far as the header; write and finish refuse until then, so a
    // failed open leaves the writer unusable.
    bool headerWritten = false;
    // Set at the start of finish, so neither write nor a second finish can run after it, even when
    // finish fails.
    bool finished = false;

    // Each FFmpeg free call here accepts a null object, so an Impl from an open that failed part
    // way is torn down the same way as a complete one.
    ~Impl() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            // pb exists only after avio_open; finish's avio_closep resets it to null, so a
            // finished file is not closed twice.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves every packet the encoder has ready into the file.
    bool Drain(std::string& why) {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input; EOF comes only after the null frame of
            // finish. Either way every ready packet has been written.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return Fail(why, "encoding failed", got);
            // The muxer may replace the stream's time base while writing the header, so stamps go
            // from 1/fps to whatever it chose; frame 30 at 1/30 becomes 1000 in a 1/1000 base.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The interleaving write takes over the packet's data and leaves it empty, so the same
            // packet serves the next receive.
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0)
                return Fail(why, "cannot be written", written);
        }
    }

    // Builds "path: what (FFmpeg's message)" and returns false, so callers can fail with a single
    // return statement.
    bool Fail(std::string& why, const std::string& what, int error) {
        why = path + ": " + what + " (" + FFmpegError(error) + ")";
        return false;
    }
};

const char* VideoExtension(VideoFormat format) {
    switch (format) {
    case VideoFormat::WebM: return ".webm";
    case VideoFormat::Mp4: return ".mp4";
    case VideoFormat::Gif: return ".gif";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

VideoWriter::VideoWriter() : m(std::make_unique<Impl>()) {}
VideoWriter::~VideoWriter() = default;

const std::string& VideoWriter::encoderName() const { return m->encoder; }
// Counts frames handed to the encoder, not packets already in the file.
int VideoWriter::framesWritten() const { return int(m->next); }

bool VideoWriter::open(const std::string& path, VideoFormat kind, sf::Vector2u size, int fps, std::string& why) {
    QuietFFmpeg();
    // Each open starts from a fresh Impl; one already open is freed without being finished,
    // leaving its file incomplete.
    m = std::make_unique<Impl>();
    m->path = path;
    if (size.x == 0 || size.y == 0 || size.x > 8192 || size.y > 8192)
        return why = path + ": a video's sides must be 1 to 8192 pixels", false;
    if (fps < 1 || fps > 240)
        return why = path + ": the frame rate must be 1 to 240 frames a second", false;
    const bool gif = kind == VideoFormat::Gif;
    if (!gif)
        size = {(size.x + 1) & ~1u, (size.y + 1) & ~1u};

    const char* container = kind == VideoFormat::WebM ? "webm" : kind == VideoFormat::Mp4 ? "mp4" : "gif";
    // The container is picked by its short name, not guessed from the path's extension.
    int error = avformat_alloc_output_context2(&m->format, nullptr, container, path.c_str());
    if (error < 0 || !m->format)
        return m->Fail(why, std::string("no ") + container + " muxer", error);

    // Debian's FFmpeg carries the first of each pair; the second is built into FFmpeg itself.
    static const char* const webm[] = {"libvpx-vp9", "libvpx", nullptr};
    static const char* const mp4[] = {"libx264", "mpeg4", nullptr};
    static const char* const animated[] = {"gif", nullptr};
    const char* const* names = kind == VideoFormat::WebM ? webm : kind == VideoFormat::Mp4 ? mp4 : animated;
    const AVCodec* encoder = nullptr;
    // Stops at the first name this FFmpeg has an encoder for, or at the null that ends the list.
    for (; *names && !encoder; ++names)
        encoder = avcodec_find_encoder_by_name(*names);
    if (!encoder)
        return why = path + ": this FFmpeg has no " + container + " video encoder", false;
    m->encoder = encoder->name;

    m->stream = avformat_new_stream(m->format, nullptr);
    m->codec = avcodec_alloc_context3(encoder);
    m->frame = av_frame_alloc();
    m->packet = av_packet_alloc();
    // The stream belongs to the format context and goes with it in the destructor; the other three
    // are freed one by one.
    if (!m->stream || !m->codec || !m->frame || !m->packet)
        return why = path + ": out of memory", false;
    AVCodecContext* c = m->codec;
    c->width = int(size.x);
    c->height = int(size.y);
    // A time base of 1/fps makes each frame's stamp its index, and a group of pictures of fps * 2
    // puts a key frame at least every two seconds, 60 frames at 30 fps.
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->gop_size = fps * 2;
    // The GIF encoder takes 8-bit palette-style RGB; the other encoders take planar 4:2:0 YUV.
    c->pix_fmt = gif ? AV_PIX_FMT_RGB8 : AV_PIX_FMT_YUV420P;
    if (m->encoder == "libvpx-vp9" || m->encoder == "libvpx") {
        // Constant quality; the fastest speed setting keeps long clips quick to write.
        av_opt_set(c->priv_data, "deadline", "good", 0);
        av_opt_set(c->priv_data, "cpu-used", "5", 0);
        av_opt_set_int(c->priv_data, "crf", 24, 0);
        // A zero bit rate lets crf alone set libvpx's quality.
        c->bit_rate = 0;
    } else if (m->encoder == "libx264") {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "crf", "20", 0);
    } else if (m->encoder == "mpeg4") {
        // About a quarter bit per pixel per frame: 1280 x 720 x 30 / 4 = 6,912,000 bits a second.
        // The 64-bit product holds the largest case, 8192 x 8192 x 240, which overflows 32 bits.
        c->bit_rate = std::int64_t(size.x) * size.y * fps / 4;
    }
    // Containers such as MP4 want the codec's setup data in their header rather than repeated in
    // the stream.
    if (m->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((error = avcodec_open2(c, encoder, nullptr)) < 0)
        return m->Fail(why, "the " + m->encoder + " encoder does not open", error);
    // Copied after the encoder opens, so the setup data it produced reaches the stream's
    // parameters.
    if ((error = avcodec_parameters_from_context(m->stream->codecpar, c)) < 0)
        return m->Fail(why, "the stream cannot be described", error);
    // Only a request; avformat_write_header may change it, which is why Drain rescales every
    // packet.
    m->stream->time_base = c->time_base;
    m->stream->avg_frame_rate = c->framerate;

    if ((error = avio_open(&m->format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return m->Fail(why, "cannot be created", error);
    if ((error = avformat_write_header(m->format, nullptr)) < 0)
        return m->Fail(why, "the header cannot be written", error);
    m->headerWritten = true;

    m->frame->format = c->pix_fmt;
    m->frame->width = c->width;
    m->frame->height = c->height;
    // Allocated once here and reused by every write.
    if ((error = av_frame_get_buffer(m->frame, 0)) < 0)
        return m->Fail(why, "out of memory", error);
    return true;
}

bool VideoWriter::write(const sf::Image& picture, std::string& why) {
    if (!m->headerWritten || m->finished)
        return why = m->path + ": the video is not open", false;
    const sf::Vector2u in = picture.getSize();
    if (in.x == 0 || in.y == 0)
        return why = m->path + ": an empty picture cannot be a frame", false;
    // Reuses the scaler while the input size stays the same and makes a new one when it changes;
    // every picture is stretched to the codec's size, whatever its own.
    m->scaler = sws_getCachedContext(m->scaler, int(in.x), int(in.y), AV_PIX_FMT_RGBA, m->codec->width,
                                     m->codec->height, m->codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m->scaler)
        return why = m->path + ": the picture cannot be converted", false;
    // The encoder may still hold the previous frame's buffer; this gives the frame a buffer of its
    // own before it is overwritten.
    int error = av_frame_make_writable(m->frame);
    if (error < 0)
        return m->Fail(why, "out of memory", error);
    const std::uint8_t* source[4] = {picture.getPixelsPtr(), nullptr, nullptr, nullptr};
    // SFML keeps pixels as one packed plane of 4 bytes each, so a row is width * 4 bytes.
    const int stride[4] = {int(in.x) * 4, 0, 0, 0};
    sws_scale(m->scaler, source, stride, 0, int(in.y), m->frame->data, m->frame->linesize);
    m->frame->pts = m->next++;
    if ((error = avcodec_send_frame(m->codec, m->frame)) < 0)
        return m->Fail(why, "encoding failed", error);
    // Draining after every frame keeps packets from piling up inside the encoder.
    return m->Drain(why);
}

bool VideoWriter::finish(std::string& why) {
    if (!m->headerWritten || m->finished)
        return why = m->path + ": the video is not open", false;
    m->finished = true;
    // The null frame puts the encoder into draining mode, so Drain runs until it reports EOF.
    int error = avcodec_send_frame(m->codec, nullptr);
    if (error < 0)
        return m->Fail(why, "encoding failed", error);
    if (!m->Drain(why))
        return false;
    if ((error = av_write_trailer(m->format)) < 0)
        return m->Fail(why, "cannot be completed", error);
    // Closing flushes the last buffered bytes, so a failure here can still leave the file short.
    if ((error = avio_closep(&m->format->pb)) < 0)
        return m->Fail(why, "cannot be completed", error);
    return true;
}

} // namespace rux::tessly
