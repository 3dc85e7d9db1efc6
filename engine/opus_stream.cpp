/*
 * Cuts speech into pieces, encodes them on worker threads and writes their packets as Ogg pages on
 * the caller's thread. Samples gather in pending until cut_piece queues them; the workers in
 * encode_pieces take the first piece still waiting, and write_encoded takes finished pieces off
 * the front, so the pages keep the order of the speech whichever worker ends first. The mutex
 * guards the queue, the states of its pieces and the stopping flag, while pending, the Ogg state
 * and the error belong to the caller's thread. The first error stays and makes later calls fail.
 */
#include "engine/opus_stream.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_replacement.h"

namespace {

// At 24 kb/s the application "audio" at complexity 4 codes our voice in Opus's transform mode,
// about ten times as fast as complexity 10 (its hybrid mode): measured, the bands' loudness
// stays closer to the speech, the harmonics' fine detail below 4 kHz a little less close.
constexpr int encoder_complexity = 4;
constexpr int encoder_application = OPUS_APPLICATION_AUDIO;
constexpr int frames_a_second = 50;  // 20 ms frames
// A new encoder's first frames are coded from a state the decoder does not share; eight frames
// of warm-up make the seam no worse than the differences between any two encoders.
constexpr std::size_t warm_up_frames = 8;
// At 20 ms a frame this is 2 seconds, and the longest piece is 6.
constexpr std::size_t shortest_piece = 100;  // frames; after these the next quiet frame cuts
constexpr std::size_t longest_piece = 300;   // frames; cut here if no frame was quiet
constexpr int quiet_peak = 64;               // of 32767: a frame no louder is a seam
// With 4 threads up to 8 pieces may stay queued when cut_piece returns, so a worker that ends one
// finds another ready.
constexpr int pieces_a_thread = 2;           // waiting or being encoded at once
constexpr int max_packet_bytes = 1500;       // a 20 ms frame takes at most 1275
constexpr int granule_rate = 48000;

// The state says who may touch the other fields: the worker that set it to encoding, and the
// writer once it is done. Both changes are made under the stream's mutex, which also makes the
// packets visible to the writer.
struct OpusPiece {
    std::vector<std::int16_t> samples;  // whole frames, the warm-up first
    std::size_t warm_up = 0;            // samples encoded only to settle the encoder
    bool last = false;
    enum class State { waiting, encoding, done } state = State::waiting;
    std::vector<unsigned char> packets;  // one after another
    std::vector<int> sizes;
    std::string error;
};

struct EncoderEnd {
    void operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
};
using EncoderPtr = std::unique_ptr<OpusEncoder, EncoderEnd>;

// Each step runs only if the one before it succeeded, so a null encoder is never configured.
// Besides the workers, open_opus_stream calls this to try the settings out.
EncoderPtr new_encoder(const OpusSettings& settings, std::string& error) {
    int status = OPUS_OK;
    EncoderPtr encoder(opus_encoder_create(settings.sample_rate, 1, encoder_application, &status));
    if (status == OPUS_OK) {
        status = opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(settings.bitrate));
    }
    if (status == OPUS_OK) {
        status = opus_encoder_ctl(encoder.get(), OPUS_SET_COMPLEXITY(encoder_complexity));
    }
    if (status != OPUS_OK) {
        error = std::string("the Opus encoder cannot start: ") + opus_strerror(status);
        return nullptr;
    }
    return encoder;
}

}  // namespace

// The workers read settings and frame without the mutex, which holds because both are set before
// the threads start and do not change afterwards.
struct OpusStream {
    int fd = -1;
    OpusSettings settings;
    std::size_t frame = 0;              // samples a frame
    int lookahead = 0;                  // samples the encoder's output lags behind its input
    int granule_step = 1;               // 48 kHz samples a sample
    std::uint64_t taken = 0;            // samples given
    std::vector<std::int16_t> pending;  // given since the last cut
    std::vector<std::int16_t> warm_up;  // the frames before them: the next piece's warm-up

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<OpusPiece>> pieces;  // in order, the front written next
    bool stopping = false;
    std::vector<std::jthread> encoders;

    ogg_stream_state ogg = {};
    std::int64_t packets = 0;
    std::int64_t granule = 0;
    std::string error;
};

namespace {

// Keeps the first reason, as later failures tend to follow from it, and returns false so that a
// caller can return the call itself.
bool fail(OpusStream& stream, const std::string& reason) {
    if (stream.error.empty()) {
        stream.error = reason;
    }
    return false;
}

void add_le16(std::string& bytes, unsigned value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first: 24000, which is 0x5DC0, becomes the bytes C0 5D 00 00.
void add_le32(std::string& bytes, std::uint32_t value) {
    add_le16(bytes, value & 0xFFFF);
    add_le16(bytes, value >> 16);
}

std::string opus_head(const OpusStream& stream) {
    std::string head = "OpusHead";
    head += '\x01';  // version
    head += '\x01';  // channels
    // The pre-skip is counted at 48 kHz whatever the input rate: a lookahead of 156 samples at 24
    // kHz is written as 312.
    add_le16(head, static_cast<unsigned>(stream.lookahead * stream.granule_step));
    add_le32(head, static_cast<std::uint32_t>(stream.settings.input_rate));
    add_le16(head, 0);  // output gain
    head += '\0';       // channel mapping: mono or stereo, no table
    return head;
}

// Each string follows its length in bytes, and the number of comments stands before the first one.
// Empty tags are dropped before that count is taken. A title "A" becomes the length 7 and
// "TITLE=A".
std::string opus_tags(const OpusSettings& settings) {
    const std::string vendor = opus_get_version_string();
    std::vector<std::string> comments;
    for (const auto& [name, value] :
         {std::pair{"TITLE=", &settings.title}, std::pair{"ARTIST=", &settings.artist},
          std::pair{"ALBUM=", &settings.album}}) {
        if (!value->empty()) {
            comments.push_back(name + *value);
        }
    }
    std::string tags = "OpusTags";
    add_le32(tags, static_cast<std::uint32_t>(vendor.size()));
    tags += vendor;
    add_le32(tags, static_cast<std::uint32_t>(comments.size()));
    for (const std::string& comment : comments) {
        add_le32(tags, static_cast<std::uint32_t>(comment.size()));
        tags += comment;
    }
    return tags;
}

bool write_page(OpusStream& stream, const ogg_page& page) {
    const auto* header = reinterpret_cast<const char*>(page.header);
    const auto* body = reinterpret_cast<const char*>(page.body);
    if (!write_all_bytes(stream.fd, {header, static_cast<std::size_t>(page.header_len)}) ||
        !write_all_bytes(stream.fd, {body, static_cast<std::size_t>(page.body_len)})) {
        // EIO stands in when errno is 0, so that the message does not report success as the
        // reason.
        return fail(stream, std::strerror(errno != 0 ? errno : EIO));
    }
    return true;
}

// A packet into the Ogg stream, and the pages it completes out; flush ends a page after it.
bool write_packet(OpusStream& stream, const unsigned char* bytes, int size, std::int64_t granule,
                  bool last, bool flush) {
    ogg_packet packet = {};
    // The cast is needed because the field is not const; libogg copies the bytes while taking the
    // packet, so the caller's buffer may go afterwards.
    packet.packet = const_cast<unsigned char*>(bytes);
    packet.bytes = size;
    packet.b_o_s = stream.packets == 0 ? 1 : 0;
    packet.e_o_s = last ? 1 : 0;
    packet.granulepos = granule;
    packet.packetno = stream.packets++;
    if (ogg_stream_packetin(&stream.ogg, &packet) != 0) {
        return fail(stream, "the Ogg stream cannot take the packet");
    }
    ogg_page page;
    // A pageout gives a page once enough data has gathered, whereas a flush also gives out a page
    // that is partly full.
    while (flush ? ogg_stream_flush(&stream.ogg, &page) : ogg_stream_pageout(&stream.ogg, &page)) {
        if (!write_page(stream, page)) {
            return false;
        }
    }
    return true;
}

// Flushing puts each header on pages of its own, so the first speech packet begins a new page, as
// Ogg Opus requires.
bool write_header_packet(OpusStream& stream, const std::string& bytes) {
    return write_packet(stream, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()), 0, false, true);
}

void encode_piece(OpusEncoder* encoder, OpusPiece& piece, std::size_t frame) {
    // A worker keeps one encoder for all its pieces, and the piece it coded before need not be the
    // one that precedes this in the speech. Without the reset, that older sound would colour the
    // first frames.
    opus_encoder_ctl(encoder, OPUS_RESET_STATE);
    unsigned char packet[max_packet_bytes];
    for (std::size_t at = 0; at + frame <= piece.samples.size(); at += frame) {
        const opus_int32 size = opus_encode(encoder, piece.samples.data() + at,
                                            static_cast<int>(frame), packet, max_packet_bytes);
        if (size < 0) {
            piece.error = std::string("the Opus encoder failed: ") + opus_strerror(size);
            return;
        }
        // The packet is made and dropped: encoding it has brought the encoder to the state it
        // needs for the first frame that is kept.
        if (at < piece.warm_up) {
            continue;
        }
        piece.packets.insert(piece.packets.end(), packet, packet + size);
        piece.sizes.push_back(size);
    }
    // Frees the samples now, so a finished piece waiting for its turn holds just its packets.
    piece.samples = {};
}

// The caller must hold the mutex. Taking the earliest waiting piece keeps the front of the queue,
// which the writer needs next, from being passed over.
OpusPiece* waiting_piece(const OpusStream& stream) {
    for (const std::unique_ptr<OpusPiece>& piece : stream.pieces) {
        if (piece->state == OpusPiece::State::waiting) {
            return piece.get();
        }
    }
    return nullptr;
}

void encode_pieces(OpusStream& stream) {
    std::string error;
    const EncoderPtr encoder = new_encoder(stream.settings, error);
    std::unique_lock lock(stream.mutex);
    for (;;) {
        OpusPiece* piece = nullptr;
        // The predicate also sets piece. It tests stopping first, so a stopping stream leaves its
        // waiting pieces unencoded.
        stream.changed.wait(
            lock, [&] { return stream.stopping || (piece = waiting_piece(stream)) != nullptr; });
        if (stream.stopping) {
            return;
        }
        // Marked before the mutex is released, so no other worker takes the same piece. The
        // pointer stays good while unlocked: the queue holds pieces by unique_ptr, and the writer
        // removes none before it is done.
        piece->state = OpusPiece::State::encoding;
        lock.unlock();
        if (encoder) {
            encode_piece(encoder.get(), *piece, stream.frame);
        } else {
            // A worker without an encoder still takes pieces and hands them its error. If it just
            // ended, the writer could wait forever for a piece nobody encodes.
            piece->error = error;
        }
        lock.lock();
        piece->state = OpusPiece::State::done;
        // Workers and the writer wait on the same condition variable, so waking one thread might
        // wake the wrong one.
        stream.changed.notify_all();
    }
}

bool write_piece(OpusStream& stream, const OpusPiece& piece) {
    if (!piece.error.empty()) {
        return fail(stream, piece.error);
    }
    // Granules count 48 kHz samples: at 24 kHz a frame of 480 samples moves them by 960.
    const std::int64_t step = static_cast<std::int64_t>(stream.frame) * stream.granule_step;
    const unsigned char* bytes = piece.packets.data();
    for (std::size_t k = 0; k < piece.sizes.size(); ++k) {
        const bool last = piece.last && k + 1 == piece.sizes.size();
        stream.granule += step;
        // The last page tells how much of its last frame is speech.
        const std::int64_t granule =
            last
                ? (stream.lookahead + static_cast<std::int64_t>(stream.taken)) * stream.granule_step
                : stream.granule;
        if (!write_packet(stream, bytes, piece.sizes[k], granule, last, last)) {
            return false;
        }
        bytes += piece.sizes[k];
    }
    return true;
}

// Writes the encoded pieces at the front, waiting while more than most are in the queue.
bool write_encoded(OpusStream& stream, std::size_t most) {
    for (;;) {
        std::unique_ptr<OpusPiece> piece;
        {
            std::unique_lock lock(stream.mutex);
            const auto front_done = [&] {
                return !stream.pieces.empty() &&
                       stream.pieces.front()->state == OpusPiece::State::done;
            };
            // With the front unfinished, this blocks only while the queue is over the limit;
            // otherwise the call returns and the caller goes on gathering. With a limit of 0 it
            // returns successfully only once the queue is empty, which is how finishing drains it.
            stream.changed.wait(lock, [&] { return front_done() || stream.pieces.size() <= most; });
            if (!front_done()) {
                return true;
            }
            // The piece leaves the queue under the mutex but is written after it is released, so a
            // slow disk or pipe does not hold up the workers.
            piece = std::move(stream.pieces.front());
            stream.pieces.pop_front();
        }
        if (!write_piece(stream, *piece)) {
            return false;
        }
    }
}

// The pending samples become a piece; the last is padded so that its encoder's output reaches
// the last sample.
bool cut_piece(OpusStream& stream, bool last) {
    auto piece = std::make_unique<OpusPiece>();
    piece->warm_up = stream.warm_up.size();
    piece->last = last;
    // For the first piece the warm-up is empty, as no speech comes before it.
    piece->samples = stream.warm_up;
    piece->samples.insert(piece->samples.end(), stream.pending.begin(), stream.pending.end());
    if (last) {
        const std::size_t needed = stream.pending.size() + stream.lookahead;
        // Rounds up to whole frames. With 1000 samples pending at 24 kHz and a lookahead of 156,
        // 1156 are needed, so 3 frames of 480 are made. If these are the whole speech, the last
        // granule is 1156 * 2 = 2312 instead of 2880, and after the pre-skip of 312 a decoder
        // keeps 2000, which is the 1000 samples at 48 kHz.
        const std::size_t frames = (needed + stream.frame - 1) / stream.frame;
        piece->samples.resize(piece->warm_up + frames * stream.frame, 0);
    } else {
        const std::size_t kept = std::min(warm_up_frames * stream.frame, stream.pending.size());
        // Must come before pending is cleared. At 24 kHz the eight frames kept are 3840 samples.
        stream.warm_up.assign(stream.pending.end() - static_cast<std::ptrdiff_t>(kept),
                              stream.pending.end());
    }
    stream.pending.clear();
    {
        std::lock_guard lock(stream.mutex);
        stream.pieces.push_back(std::move(piece));
    }
    stream.changed.notify_all();
    const std::size_t most = static_cast<std::size_t>(stream.settings.threads) * pieces_a_thread;
    return write_encoded(stream, last ? 0 : most);
}

bool quiet(const std::int16_t* samples, std::size_t count) {
    return std::all_of(samples, samples + count,
                       [](std::int16_t sample) { return std::abs(sample) <= quiet_peak; });
}

// Call it when pending ends on a whole frame, so that its tail is that frame. The length test
// comes first, which also keeps the tail from starting before the buffer.
bool time_to_cut(const OpusStream& stream) {
    const std::size_t frames = stream.pending.size() / stream.frame;
    return frames >= longest_piece ||
           (frames >= shortest_piece &&
            quiet(stream.pending.data() + stream.pending.size() - stream.frame, stream.frame));
}

}  // namespace

void OpusStreamEnd::operator()(OpusStream* stream) const {
    {
        std::lock_guard lock(stream->mutex);
        // Set under the mutex, so a worker between testing its predicate and going to sleep cannot
        // miss the wake-up.
        stream->stopping = true;
    }
    stream->changed.notify_all();
    // Destroying the jthreads joins them, so the mutex and the pieces outlive their last use. A
    // worker in the middle of a piece encodes it to the end first.
    stream->encoders.clear();
    ogg_stream_clear(&stream->ogg);
    delete stream;
}

OpusStreamPtr open_opus_stream(int fd, const OpusSettings& settings, std::string& error) {
    if (!opus_takes_rate(settings.sample_rate) || settings.threads < 1) {
        error = "Opus cannot take speech at " + std::to_string(settings.sample_rate) + " Hz";
        return nullptr;
    }
    // Trying an encoder here reports unusable settings before a byte is written to fd. The same
    // encoder then tells the lookahead, which the header needs.
    const EncoderPtr probe = new_encoder(settings, error);
    if (!probe) {
        return nullptr;
    }
    OpusStreamPtr stream(new OpusStream);
    stream->fd = fd;
    stream->settings = settings;
    // The rates accepted above divide evenly here and in the next line: 24000 gives 480 samples a
    // frame and a step of 2, 8000 gives 160 and 6.
    stream->frame = static_cast<std::size_t>(settings.sample_rate / frames_a_second);
    stream->granule_step = granule_rate / settings.sample_rate;
    opus_encoder_ctl(probe.get(), OPUS_GET_LOOKAHEAD(&stream->lookahead));
    // Room for the longest piece, 144000 samples at 24 kHz; a cut comes at that length at the
    // latest, so the buffer does not grow.
    stream->pending.reserve(longest_piece * stream->frame);
    // Ogg tells streams apart by this serial number; the mask keeps it from being negative.
    ogg_stream_init(&stream->ogg, static_cast<int>(std::random_device{}() & 0x7FFFFFFF));
    if (!write_header_packet(*stream, opus_head(*stream)) ||
        !write_header_packet(*stream, opus_tags(settings))) {
        error = stream->error;
        return nullptr;
    }
    try {
        for (int k = 0; k < settings.threads; ++k) {
            stream->encoders.emplace_back([&stream = *stream] { encode_pieces(stream); });
        }
    } catch (const std::system_error&) {  // fewer threads will do, but not none
        if (stream->encoders.empty()) {
            error = "the Opus encoder cannot start a thread";
            return nullptr;
        }
    }
    return stream;
}

bool append_opus_samples(OpusStream& stream, const std::int16_t* samples, std::size_t count) {
    if (!stream.error.empty()) {
        return false;
    }
    stream.taken += count;
    while (count > 0) {
        // The samples are taken up to the next frame boundary, so no frame end is passed without a
        // test for a cut. With 1000 pending and frames of 480, 40 are in the open frame and 440
        // fit.
        const std::size_t room = stream.frame - stream.pending.size() % stream.frame;
        const std::size_t taken = std::min(room, count);
        stream.pending.insert(stream.pending.end(), samples, samples + taken);
        samples += taken;
        count -= taken;
        if (taken == room && time_to_cut(stream) && !cut_piece(stream, false)) {
            return false;
        }
    }
    return true;
}

// May succeed once, as the last piece closes the Ogg stream; no samples may be given after it.
bool finish_opus_stream(OpusStream& stream) {
    return stream.error.empty() && cut_piece(stream, true);
}

const std::string& opus_stream_error(const OpusStream& stream) {
    return stream.error;
}
