/*
 * Draws a thumbnail from two strings and returns it as JPEG bytes. ThumbnailJpeg hashes both
 * strings, Scene cuts the hashes into positions, waves and colours, Render samples the scene into
 * RGB bytes, and Encode compresses those with libjpeg. No clock or random source takes part, so
 * the same strings and size give the same pixels again. The second string moves only the phases of
 * the hills, so pictures that share the first keep their colours and sun.
 */
#include "demo/Picture.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "demo/Text.h"

namespace pelorin::demo {
namespace {

struct Rgb {
    double r, g, b;
};

// The hue is in degrees and may lie outside 0 to 360: the double fmod brings it into one turn, so
// 385 becomes 25 and -30 becomes 330. Divided by 60, 330 gives 5.5, which picks row 5 of the
// table. The clamp keeps the index inside the six rows whatever the rounding does.
Rgb Hsv(double h, double s, double v) {
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    const int sector = static_cast<int>(h);
    const Rgb table[6] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    const Rgb t = table[std::clamp(sector, 0, 5)];
    return {t.r + m, t.g + m, t.b + m};
}

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Everything the picture is drawn from, taken from one 64-bit hash. The
// colours that do not depend on the place are worked out once.
struct Scene {
    double hue, sunX, sunY, sunR, phase1, phase2, freq1, freq2, level1, level2;
    Rgb skyTop, skyBottom, sun, near1, far1, near2, far2;

    explicit Scene(std::uint64_t h, std::uint64_t v) {
        // Each call uses up the lowest bits of h and returns them as 0 to 1, both ends included:
        // nine bits holding 256 give 256/511, about 0.501. The calls below take 54 of the 64 bits,
        // and their order is part of the picture: moving, adding or resizing one changes every
        // value taken after it.
        auto take = [&h](int bits) {
            const double value = static_cast<double>(h & ((1u << bits) - 1)) / ((1u << bits) - 1);
            h >>= bits;
            return value;
        };
        hue = take(9) * 360.0;
        sunX = 0.15 + 0.7 * take(6);
        sunY = 0.18 + 0.22 * take(5);
        sunR = 0.09 + 0.06 * take(4);
        freq1 = 1.0 + 2.0 * take(5);
        freq2 = 2.0 + 3.0 * take(5);
        level1 = 0.55 + 0.1 * take(4);
        level2 = 0.72 + 0.1 * take(4);
        // The name's hash adds a shift of less than one turn, in steps of 1/64. Six bits holding
        // 32 move the wave by 3.14, about half its length.
        phase1 = 6.28 * (take(6) + static_cast<double>(v & 63) / 64.0);
        phase2 = 6.28 * (take(6) + static_cast<double>((v >> 6) & 63) / 64.0);
        skyTop = Hsv(hue, 0.35, 1.0);
        skyBottom = Hsv(hue + 25, 0.75, 0.9);
        sun = Mix(Hsv(48, 0.35, 1.0), Hsv(hue, 0.2, 1.0), 0.3);
        near1 = Hsv(hue + 140, 0.45, 0.78);
        far1 = Hsv(hue + 150, 0.6, 0.55);
        near2 = Hsv(hue + 170, 0.55, 0.55);
        far2 = Hsv(hue + 185, 0.75, 0.32);
    }

    // x, y in [0, 1], y downwards; ridge1 and ridge2 are the hill lines at x.
    Rgb At(double x, double y, double ridge1, double ridge2) const {
        Rgb c = Mix(skyTop, skyBottom, y);
        // Horizontal distance is scaled to units of the height for a 4:3 picture, which makes the
        // sun round at 320 x 240 and 120 x 90. Other proportions stretch it to an oval.
        const double dx = (x - sunX) * 4.0 / 3.0, dy = y - sunY;
        if (dx * dx + dy * dy < sunR * sunR) c = sun;
        // Painted from back to front: a later test overwrites an earlier colour, so the second
        // hill covers the first, and both cover the sun.
        if (y > ridge1) c = Mix(near1, far1, y);
        if (y > ridge2) c = Mix(near2, far2, y);
        return c;
    }

    // A hill line made of two waves, so that it does not look machine-regular.
    static double Ridge(double x, double level, double freq, double phase, double height) {
        // The line stays within 1.5 times height of level, for example 0.105 either way for a
        // height of 0.07. As y runs downwards, a larger result is a lower hill.
        return level + height * std::sin(freq * 6.28 * x + phase) +
               height * 0.5 * std::sin(freq * 2.3 * 6.28 * x + phase * 1.7);
    }
};

// 3 x 3 samples per pixel keep the edges of sun and hills smooth. The hill
// lines depend on x alone, so they are worked out once for each column of
// samples.
std::vector<unsigned char> Render(const Scene& scene, int width, int height) {
    std::vector<double> xs(static_cast<std::size_t>(width) * 3), ridge1(xs.size()),
        ridge2(xs.size());
    for (int x = 0; x < width; ++x) {
        for (int s = 0; s < 3; ++s) {
            const std::size_t i = static_cast<std::size_t>(x) * 3 + s;
            // Samples sit at 1/6, 1/2 and 5/6 of the pixel's width, never on its edge.
            xs[i] = (x + (s + 0.5) / 3.0) / width;
            ridge1[i] = Scene::Ridge(xs[i], scene.level1, scene.freq1, scene.phase1, 0.07);
            ridge2[i] = Scene::Ridge(xs[i], scene.level2, scene.freq2, scene.phase2, 0.05);
        }
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb sum{0, 0, 0};
            for (int s = 0; s < 9; ++s) {
                // s counts the nine samples row by row: s % 3 is the column and the integer
                // division s / 3 the row, so s = 5 is the last column of the middle row.
                const std::size_t i = static_cast<std::size_t>(x) * 3 + s % 3;
                const Rgb c =
                    scene.At(xs[i], (y + (s / 3 + 0.5) / 3.0) / height, ridge1[i], ridge2[i]);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            }
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Clamping comes before the cast because converting a double outside the range of
            // unsigned char is undefined. The cast drops the fraction: a sum of 4.5 gives 127.5,
            // stored as 127.
            p[0] = static_cast<unsigned char>(std::clamp(sum.r / 9 * 255, 0.0, 255.0));
            p[1] = static_cast<unsigned char>(std::clamp(sum.g / 9 * 255, 0.0, 255.0));
            p[2] = static_cast<unsigned char>(std::clamp(sum.b / 9 * 255, 0.0, 255.0));
        }
    }
    return pixels;
}

// The calls follow libjpeg's required order: error handler before create, size and colour space
// before the defaults, quality after the defaults, which would otherwise reset it. The rows must
// be tightly packed, width * 3 bytes each.
std::string Encode(std::vector<unsigned char>& pixels, int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates the output itself. The final address and size are
    // stored only by jpeg_finish_compress, so both are read after it, and the buffer is this
    // function's to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 88, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &pixels[static_cast<std::size_t>(cinfo.next_scanline) * width * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace

std::string ThumbnailJpeg(std::string_view id, std::string_view name, int width, int height) {
    if (width < 1 || height < 1 || width > 1024 || height > 1024) return {};
    const Scene scene(Mix64(Fnv1a(id)), Mix64(Fnv1a(name)));
    auto pixels = Render(scene, width, height);
    return Encode(pixels, width, height);
}

}  // namespace pelorin::demo
