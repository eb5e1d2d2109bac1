/*
 * Reads a video's frames as opaque RGBA pictures. The source is a folder of PNG pictures in
 * numeric order, or a file or memory buffer read through FFmpeg. Each open replaces the reader's
 * Impl, which releases the previous source. For FFmpeg sources, OpenStream picks the best video
 * stream and opens its decoder. next then pulls frames through Decode, converts each to RGBA with
 * a cached scaler and sets every alpha to 255. MemorySource gives FFmpeg read and seek callbacks
 * over a buffer that the caller keeps. IsVideoInput, SortNumbered and NumberedPictures decide what
 * counts as video and how picture files are ordered.
 */
#include "generator/VideoReader.hpp"

#include "generator/FFmpegError.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace rux {

namespace fs = std::filesystem;

namespace tessly {
namespace {
std::string Lower(std::string text) {
    // The unsigned char cast keeps tolower defined for bytes above 127.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The last run of digits in a file name's stem, or -1.
long long NameNumber(const std::string& name) {
    // The walk goes back from the stem's end past non-digits, then over at most 18 digits, so
    // stoll cannot overflow. For example, "img007.png" gives 7, "shot12a" gives 12 and "frame"
    // gives -1.
    const std::string stem = fs::path(name).stem().string();
    std::size_t end = stem.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(stem[end - 1])))
        --end;
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(stem[begin - 1])) && end - begin < 18)
        --begin;
    return begin == end ? -1 : std::stoll(stem.substr(begin, end - begin));
}

// Serves a buffer to FFmpeg's demuxers.
struct MemorySource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;

    static int Read(void* opaque, std::uint8_t* out, int wanted) {
        auto* s = static_cast<MemorySource*>(opaque);
        // A negative request counts as zero. Reading at the buffer's end returns AVERROR_EOF
        // instead of 0.
        const std::size_t n = std::min<std::size_t>(std::size_t(std::max(wanted, 0)), s->size - s->at);
        if (n == 0)
            return AVERROR_EOF;
        std::memcpy(out, s->data + s->at, n);
        s->at += n;
        return int(n);
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* s = static_cast<MemorySource*>(opaque);
        // AVSEEK_SIZE asks for the total size and does not move the cursor.
        if (whence & AVSEEK_SIZE)
            return std::int64_t(s->size);
        std::int64_t base = 0;
        // The AVSEEK_FORCE bit is cleared before the base is chosen.
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = std::int64_t(s->at); break;
        case SEEK_END: base = std::int64_t(s->size); break;
        default: return -1;
        }
        // The new position must lie within 0..size. For example, with a size of 100 and the cursor
        // at 40, a SEEK_CUR of -50 is refused with -1.
        if (offset > std::int64_t(s->size) || offset < -base || base + offset > std::int64_t(s->size))
            return -1;
        s->at = std::size_t(base + offset);
        return std::int64_t(s->at);
    }
};
} // namespace

// Folders and paths containing '%' count as video. Otherwise any extension outside the picture
// list counts as video, including no extension at all. The comparison ignores case, so ".PNG" is a
// picture.
bool IsVideoInput(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        return true;
    if (path.find('%') != std::string::npos)
        return true;
    static const char* const pictures[] = {".png", ".jpg", ".jpeg", ".bmp", ".tga", ".psd", ".hdr", ".pic"};
    const std::string extension = Lower(fs::path(path).extension().string());
    return std::find(std::begin(pictures), std::end(pictures), extension) == std::end(pictures);
}

void SortNumbered(std::vector<std::string>& names) {
    // Names with a number come before names without one. Numbered names sort by number, with ties
    // broken by the whole name, and unnumbered names sort by name. For example, "b2", "a10", "x"
    // keep that order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const long long na = NameNumber(a), nb = NameNumber(b);
        if ((na < 0) != (nb < 0))
            return nb < 0;
        return na != nb ? na < nb : a < b;
    });
}

std::vector<std::string> NumberedPictures(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Iteration stops at the first error. An unreadable folder gives an empty list, and only
    // regular .png files, in any case, are kept.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (Lower(it->path().extension().string()) == ".png" && it->is_regular_file(error))
            names.push_back(it->path().string());
    SortNumbered(names);
    return names;
}

struct VideoReader::Impl {
    std::string path;
    // A folder of pictures.
    std::vector<std::string> pictures;
    std::size_t nextPicture = 0;
    bool sequence = false;
    sf::Vector2u sequenceSize;

    // Anything else, through FFmpeg.
    MemorySource memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    bool flushing = false;
    bool ended = false;

    ~Impl() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        // With a memory source, the custom I/O context and its buffer are freed here, after the
        // format context that read through it.
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // This always returns false so that callers can return it directly. FFmpeg's error text is
    // added only for negative codes.
    bool Fail(std::string& why, const std::string& what, int error = 0) {
        why = path + ": " + what + (error < 0 ? " (" + FFmpegError(error) + ")" : "");
        return false;
    }

    bool OpenStream(std::string& why) {
        int error = avformat_find_stream_info(format, nullptr);
        if (error < 0)
            return Fail(why, "not a video FFmpeg can read", error);
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            return Fail(why, "holds no video stream FFmpeg can decode");
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        // Both sides are checked against c_maxVideoSide before any decoder memory is allocated.
        if (parameters->width <= 0 || parameters->height <= 0 || unsigned(parameters->width) > c_maxVideoSide ||
            unsigned(parameters->height) > c_maxVideoSide)
            return Fail(why, "frames of " + std::to_string(parameters->width) + " x " +
                                 std::to_string(parameters->height) + " pixels are not supported (1 to " +
                                 std::to_string(c_maxVideoSide) + " a side)");
        codec = avcodec_alloc_context3(decoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!codec || !frame || !packet)
            return Fail(why, "out of memory");
        // The assignments inside the condition keep the code of whichever step failed, for use in
        // the message.
        if ((error = avcodec_parameters_to_context(codec, parameters)) < 0 ||
            (error = avcodec_open2(codec, decoder, nullptr)) < 0)
            return Fail(why, "its video cannot be decoded", error);
        return true;
    }

    // The decoder's next picture into `frame`; false at the end or on a fault.
    bool Decode(std::string& why) {
        // The decoder is asked for a frame first; EAGAIN means it needs more input. Packets of
        // other streams are discarded. Once reading fails, a null packet starts draining, and an
        // EAGAIN after that ends the video.
        for (;;) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0)
                return true;
            if (got == AVERROR_EOF)
                return false;
            if (got != AVERROR(EAGAIN))
                return Fail(why, "a frame cannot be decoded", got);
            if (flushing)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // The end of the file, or a damaged tail: the decoder gives what it holds.
                flushing = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                // A packet the decoder rejects as invalid data is skipped, so one damaged packet
                // does not end the video.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
                    return Fail(why, "a frame cannot be decoded", sent);
            } else
                av_packet_unref(packet);
        }
    }
};

VideoReader::VideoReader() : m(std::make_unique<Impl>()) {}
VideoReader::~VideoReader() = default;

bool VideoReader::open(const std::string& path, std::string& why) {
    QuietFFmpeg();
    m = std::make_unique<Impl>();
    m->path = path;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        m->sequence = true;
        // Folder mode never touches FFmpeg; frames are loaded one by one in next.
        m->pictures = NumberedPictures(path);
        if (m->pictures.empty())
            return m->Fail(why, "the folder holds no PNG pictures");
        return true;
    }
    // A playlist must not reach out to the network from a user's file.
    AVDictionary* options = nullptr;
    // Only the file protocol is allowed for this open.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&m->format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return m->Fail(why, "cannot be opened as a video", opened);
    return m->OpenStream(why);
}

bool VideoReader::openMemory(const void* data, std::size_t size, std::string& why) {
    QuietFFmpeg();
    m = std::make_unique<Impl>();
    m->path = "[memory]";
    // The buffer is not copied here; only its pointer and size are stored.
    m->memory = {static_cast<const std::uint8_t*>(data), size, 0};
    constexpr int bufferSize = 4096;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    // The zero flag makes the context read-only, and no write callback is given.
    m->io = buffer ? avio_alloc_context(buffer, bufferSize, 0, &m->memory, &MemorySource::Read, nullptr,
                                        &MemorySource::Seek)
                   : nullptr;
    m->format = avformat_alloc_context();
    if (!m->io || !m->format) {
        // When the I/O context fails, the buffer still has to be freed here. Once the context
        // exists, the destructor frees the buffer through io->buffer.
        if (!m->io)
            av_free(buffer);
        return m->Fail(why, "out of memory");
    }
    m->format->pb = m->io;
    // Bytes in memory name no other file: only containers that are whole in themselves.
    AVDictionary* options = nullptr;
    // Only the listed demuxers are allowed, and no protocol is, so a stream cannot open further
    // input.
    av_dict_set(&options, "format_whitelist", "matroska,mov,gif,avi,mpegts,ivf,flv,mpeg,apng,h264,hevc", 0);
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    const int opened = avformat_open_input(&m->format, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return m->Fail(why, "cannot be opened as a video", opened);
    return m->OpenStream(why);
}

bool VideoReader::next(sf::Image& out, std::string& why) {
    // Clearing why lets a false return with an empty why mean the end of the video.
    why.clear();
    if (m->sequence) {
        if (m->nextPicture >= m->pictures.size())
            return false;
        const std::string& name = m->pictures[m->nextPicture++];
        sf::Image picture;
        if (!picture.loadFromFile(name))
            return why = name + ": not a readable PNG picture", false;
        // The first picture sets the size, and any later picture of another size stops with a
        // reason.
        if (m->nextPicture == 1)
            m->sequenceSize = picture.getSize();
        else if (picture.getSize() != m->sequenceSize)
            return why = name + ": " + std::to_string(picture.getSize().x) + " x " +
                         std::to_string(picture.getSize().y) + " pixels, unlike the first picture of the sequence",
                   false;
        out = picture;
        return true;
    }
    // format is null when no FFmpeg source is open. ended stays set, so later calls return false
    // at once.
    if (!m->format || m->ended)
        return false;
    if (!m->Decode(why)) {
        m->ended = true;
        return false;
    }
    const int w = m->frame->width, h = m->frame->height;
    // Each frame's size is checked again, because it can differ from the stream's parameters.
    if (w <= 0 || h <= 0 || unsigned(w) > c_maxVideoSide || unsigned(h) > c_maxVideoSide)
        return m->Fail(why, "a frame has an unsupported size");
    // The cached context is kept while the size and format match. Only the pixel format changes;
    // the size stays the same.
    m->scaler = sws_getCachedContext(m->scaler, w, h, AVPixelFormat(m->frame->format), w, h, AV_PIX_FMT_RGBA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m->scaler)
        return m->Fail(why, "a frame's pixel format cannot be converted");
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    std::uint8_t* target[4] = {pixels.data(), nullptr, nullptr, nullptr};
    const int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(m->scaler, m->frame->data, m->frame->linesize, 0, h, target, stride);
    // Every alpha byte becomes 255: a 2×2 frame has alphas at indices 3, 7, 11 and 15.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    out.create(unsigned(w), unsigned(h), pixels.data());
    return true;
}

double VideoReader::framesPerSecond() const {
    // The average rate is used only when it is positive and between 1 and 240. Otherwise, and for
    // folders, the rate is 25.
    if (m->format && m->stream >= 0) {
        const AVRational rate = m->format->streams[m->stream]->avg_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            const double fps = av_q2d(rate);
            if (fps >= 1 && fps <= 240)
                return fps;
        }
    }
    return 25;
}

long long VideoReader::announcedFrames() const {
    if (m->sequence)
        return (long long)m->pictures.size();
    // This is the container's own frame count for the stream, and 0 when no stream is open.
    return m->format && m->stream >= 0 ? m->format->streams[m->stream]->nb_frames : 0;
}
} // namespace tessly

} // namespace rux
