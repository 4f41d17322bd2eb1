/*
 * Builds a small FLV video in memory, with zlib as the only outside help, and derives a download
 * token from an identifier. FlvVideo appends the file header, one metadata tag and then the video
 * tags; for each of these Frame paints a picture, VideoData cuts it into compressed blocks and Tag
 * wraps the result. The bytes are appended in file order, so the order of the calls is the file
 * format. The only state carried between frames is the previous image, which inter frames are
 * compared with.
 */
#include "demo/Download.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "demo/Text.h"

namespace pelorin::demo {
namespace {

// Both sides must stay multiples of kBlock, here 4 by 3 blocks, because the block loops have no
// case for a partial block at an edge.
constexpr int kWidth = 128, kHeight = 96, kBlock = 32, kFrames = 12, kFps = 6;

using Image = std::vector<std::array<unsigned char, 3>>;  // RGB, top row first

void Put(std::string& out, std::uint64_t value, int bytes) {  // big-endian
    // Bits above the requested bytes are dropped; 0x1080 in 2 bytes gives 10 80.
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutNumber(std::string& out, std::string_view key, double value) {
    Put(out, key.size(), 2);
    out += key;
    out += '\0';  // AMF0 number
    std::uint64_t bits;
    // Copies the bit pattern instead of converting the value: 2.0 is stored as 40 followed by
    // seven zero bytes.
    std::memcpy(&bits, &value, sizeof bits);
    Put(out, bits, 8);
}

std::string Tag(int type, std::uint32_t timeMs, const std::string& data) {
    std::string tag;
    Put(tag, static_cast<std::uint64_t>(type), 1);
    Put(tag, data.size(), 3);
    // The low 24 bits of the time come first; the top 8 follow in a byte of their own.
    Put(tag, timeMs & 0xFFFFFF, 3);
    Put(tag, timeMs >> 24, 1);
    Put(tag, 0, 3);  // stream id
    tag += data;
    Put(tag, 11 + data.size(), 4);  // previous tag size, as the next tag sees it
    return tag;
}

std::string MetaData() {
    std::string amf;
    amf += '\x02';
    Put(amf, 10, 2);
    amf += "onMetaData";
    amf += '\x08';
    // Must equal the number of PutNumber calls that follow.
    Put(amf, 5, 4);
    PutNumber(amf, "duration", static_cast<double>(kFrames) / kFps);
    PutNumber(amf, "width", kWidth);
    PutNumber(amf, "height", kHeight);
    PutNumber(amf, "framerate", kFps);
    PutNumber(amf, "videocodecid", 3);
    Put(amf, 9, 3);  // end of the array
    return amf;
}

// A band-striped background in the identifier's colours with a square that
// crosses it and a progress bar along the bottom.
Image Frame(std::uint64_t hash, int n) {
    Image image(kWidth * kHeight);
    // Each base colour lies between 60 and 187, so even the last band, 187 + 7 * 8 = 243, fits in
    // a byte.
    const unsigned char r = 60 + (hash & 0x7F), g = 60 + ((hash >> 8) & 0x7F),
                        b = 60 + ((hash >> 16) & 0x7F);
    // Goes from 8 in the first frame to 8 + 11 * 96 / 11 = 104 in the last, which keeps the 16
    // pixel square inside the 128 columns.
    const int square = 8 + n * (kWidth - 32) / (kFrames - 1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int band = y / 12;
            std::array<unsigned char, 3> c = {static_cast<unsigned char>(r + band * 8),
                                              static_cast<unsigned char>(g + band * 6),
                                              static_cast<unsigned char>(b + band * 4)};
            if (x >= square && x < square + 16 && y >= 36 && y < 52) c = {255, 250, 235};
            if (y >= kHeight - 6 && x < (n + 1) * kWidth / kFrames) c = {230, 40, 40};
            image[y * kWidth + x] = c;
        }
    }
    return image;
}

// One block's pixels as the codec stores them: BGR, bottom row first.
std::string BlockPixels(const Image& image, int bx, int by) {
    std::string raw;
    for (int y = by + kBlock - 1; y >= by; --y) {
        for (int x = bx; x < bx + kBlock; ++x) {
            const auto& p = image[y * kWidth + x];
            raw += static_cast<char>(p[2]);
            raw += static_cast<char>(p[1]);
            raw += static_cast<char>(p[0]);
        }
    }
    return raw;
}

std::string Deflate(const std::string& raw) {
    // Goes into compress2 as the room available and comes back as the length used, to which the
    // string is then cut.
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    out.resize(size);
    return out;
}

// A key frame carries every block; an inter frame only those that changed.
std::string VideoData(const Image& image, const Image* previous) {
    std::string data;
    data += static_cast<char>(previous ? 0x23 : 0x13);
    // Block size in the top four bits, picture size in the lower twelve: (32 / 16 - 1) << 12 | 128
    // is 0x1080.
    Put(data, ((kBlock / 16 - 1) << 12) | kWidth, 2);
    Put(data, ((kBlock / 16 - 1) << 12) | kHeight, 2);
    for (int by = kHeight - kBlock; by >= 0; by -= kBlock) {  // bottom row of blocks first
        for (int bx = 0; bx < kWidth; bx += kBlock) {
            const std::string raw = BlockPixels(image, bx, by);
            if (previous && raw == BlockPixels(*previous, bx, by)) {
                // A zero length stands for an unchanged block. It can't be left out, since blocks
                // carry no position and are told apart by their order alone.
                Put(data, 0, 2);
                continue;
            }
            const std::string packed = Deflate(raw);
            Put(data, packed.size(), 2);
            data += packed;
        }
    }
    return data;
}

}  // namespace

std::string DownloadToken(std::string_view id) {
    static const char* hex = "0123456789abcdef";
    std::uint64_t h = Mix64(Fnv1a("pelorin-demo-token:" + std::string(id)));
    std::string token;
    // Takes the lowest four bits first, so a hash ending in 2a starts the token with "a2"; 16
    // digits use up all 64 bits.
    for (int i = 0; i < 16; ++i, h >>= 4) token += hex[h & 15];
    return token;
}

std::string FlvVideo(std::string_view id) {
    const std::uint64_t hash = Mix64(Fnv1a(id));
    std::string flv = "FLV";
    flv += '\x01';
    flv += '\x01';  // video only
    Put(flv, 9, 4);
    Put(flv, 0, 4);  // size of the tag before the first: none
    flv += Tag(18, 0, MetaData());
    Image previous;
    for (int n = 0; n < kFrames; ++n) {
        Image image = Frame(hash, n);
        // Frames 0 and 6 are key frames. Frame 0 has to be one, because previous is still empty
        // and BlockPixels would read outside it.
        const bool key = n % 6 == 0;
        flv += Tag(9, static_cast<std::uint32_t>(n * 1000 / kFps),
                   VideoData(image, key ? nullptr : &previous));
        previous = std::move(image);
    }
    return flv;
}

}  // namespace pelorin::demo
