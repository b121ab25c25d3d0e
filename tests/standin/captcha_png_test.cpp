/*
 * Fetches captcha pictures from the server, decodes them with a strict PNG reader built on zlib,
 * and reads the drawn code back by matching scaled glyphs of the pixel font against the ink
 * colour. decode_png checks the signature, every chunk CRC, the IHDR fields and that each scanline
 * is unfiltered, then fills a Raster. read_code scans that Raster for exact glyph matches. The
 * fixture tests compare the code read back with the code the server recorded through sites. A
 * plain test checks that the font gives each code character a distinct glyph and that generated
 * codes contain none of 0, 1, I, O or lower-case letters.
 */
#include "tools/standin/captcha.h"
#include "tools/standin/pixel_font.h"
#include "tests/standin/standin_fixture.h"

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <set>

namespace {

using kesvane::standin::Raster;
using kesvane::standin::Rgb;

// Reads a big-endian 32-bit value, the byte order PNG uses for lengths, CRCs and IHDR sizes. Each
// char goes through uint8_t first, so bytes above 0x7F do not sign-extend into the upper bits. The
// caller must ensure at + 4 <= bytes.size().
std::uint32_t read_u32(const std::string& bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) |
           std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// A strict decoder for what a captcha picture should be: a PNG with good
// CRCs, 8-bit RGB, no interlace, every scanline unfiltered.
std::optional<Raster> decode_png(const std::string& png) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        ADD_FAILURE() << "no PNG signature";
        return std::nullopt;
    }
    std::size_t at = 8;
    int width = 0;
    int height = 0;
    std::string packed;
    bool ended = false;
    // Each chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC, hence the 12. The
    // loop stops at IEND, so any trailing bytes are left for the position check after it.
    while (at + 12 <= png.size() && !ended) {
        const std::uint32_t length = read_u32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + length > png.size()) {
            ADD_FAILURE() << "chunk " << type << " runs past the end";
            return std::nullopt;
        }
        const std::string data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length, so it starts at at + 4 and
        // spans length + 4 bytes.
        const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(read_u32(png, at + 8 + length), crc) << "CRC of " << type;
        if (type == "IHDR") {
            EXPECT_EQ(length, 13u);
            width = static_cast<int>(read_u32(data, 0));
            height = static_cast<int>(read_u32(data, 4));
            // After width and height, the five remaining IHDR bytes must be bit depth 8, colour
            // type 2 (RGB), and compression, filter and interlace method 0.
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
        } else if (type == "IDAT") {
            // Image data may be split across several IDAT chunks; they are joined and inflated as
            // one zlib stream.
            packed += data;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    // Nothing may follow the IEND chunk.
    EXPECT_EQ(at, png.size());
    // Each scanline is one filter-type byte plus three bytes per pixel. For the 59-pixel-wide
    // captcha that is 1 + 177 = 178 bytes, and 30 rows give 5340.
    const std::size_t row_bytes = 1 + 3 * std::size_t(width);
    std::string scanlines(row_bytes * height, '\0');
    uLongf size = scanlines.size();
    // The output buffer has exactly the expected size. A stream that inflates to more fails with a
    // buffer error, and one that inflates to less is caught by the size comparison.
    if (uncompress(reinterpret_cast<Bytef*>(scanlines.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        size != scanlines.size()) {
        ADD_FAILURE() << "IDAT does not inflate to " << height << " rows";
        return std::nullopt;
    }
    Raster raster(width, height, {});
    for (int y = 0; y < height; ++y) {
        const char* row = scanlines.data() + y * row_bytes;
        // Filter type 0 means the bytes are raw pixels, which lets the loop below copy them
        // without undoing any filter.
        EXPECT_EQ(row[0], 0);
        for (int x = 0; x < width; ++x) {
            raster.at(x, y) = {std::uint8_t(row[1 + 3 * x]), std::uint8_t(row[2 + 3 * x]),
                               std::uint8_t(row[3 + 3 * x])};
        }
    }
    return raster;
}

// Reads the code back: every place where a scaled glyph matches the ink
// exactly, left to right.
std::string read_code(const Raster& raster, Rgb ink) {
    using namespace kesvane::standin;
    const int w = kGlyphWidth * kCaptchaScaleX;
    const int h = kGlyphHeight * kCaptchaScaleY;
    std::string code;
    // Tries every top-left corner with every character. x is the outer loop, so matches come out
    // left to right.
    for (int x = 0; x + w <= raster.width; ++x) {
        for (int y = 0; y + h <= raster.height; ++y) {
            for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
                const Glyph glyph = *glyph_for(c);
                bool same = true;
                for (int dy = 0; dy < h && same; ++dy) {
                    for (int dx = 0; dx < w && same; ++dx) {
                        // A match needs ink exactly where the glyph bit is set and non-ink
                        // everywhere else in the cell, so noise inside the cell prevents a match.
                        // Dividing by the scale maps a picture pixel back to its font cell: if
                        // kCaptchaScaleX were 2, picture columns 0 and 1 would both test glyph
                        // column 0.
                        same = (raster.at(x + dx, y + dy) == ink) ==
                               glyph_pixel(glyph, dx / kCaptchaScaleX, dy / kCaptchaScaleY);
                    }
                }
                if (same) {
                    code += c;
                }
            }
        }
    }
    return code;
}

class CaptchaPicture : public StandinTest {};

TEST_F(CaptchaPicture, ChinaPostPictureShowsTheSessionCodeIn59By30) {
    // Each round fetches a fresh picture, so the code read back must follow the most recently
    // drawn code every time.
    for (int round = 0; round < 3; ++round) {
        const auto res = get("/image");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        const auto raster = decode_png(res->body);
        ASSERT_TRUE(raster);
        EXPECT_EQ(raster->width, 59);
        EXPECT_EQ(raster->height, 30);
        const auto& style = kesvane::standin::china_post_captcha_style();
        EXPECT_EQ(raster->at(0, 0), style.background);
        EXPECT_EQ(read_code(*raster, style.ink), sites.last_captcha_code());
    }
}

TEST_F(CaptchaPicture, EmsPictureIsReadableAndLooksDifferent) {
    const auto raster = decode_png(get("/servlet/ImageCaptchaServlet")->body);
    ASSERT_TRUE(raster);
    const auto& ems = kesvane::standin::ems_captcha_style();
    const auto& post = kesvane::standin::china_post_captcha_style();
    EXPECT_EQ(raster->at(0, 0), ems.background);
    // The two styles must differ in both colours, and read_code with ems.ink must still find the
    // code stored for this picture.
    EXPECT_NE(ems.background, post.background);
    EXPECT_NE(ems.ink, post.ink);
    EXPECT_EQ(read_code(*raster, ems.ink), sites.last_ems_captcha_code());
}

TEST(CaptchaFont, EveryCodeCharacterHasItsOwnGlyph) {
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::set<kesvane::standin::Glyph> seen;
    for (char c : characters) {
        const auto glyph = kesvane::standin::glyph_for(c);
        ASSERT_TRUE(glyph) << c;
        seen.insert(*glyph);
    }
    // A set size equal to the character count shows that no two characters share a glyph, which
    // read_code relies on to decide each position.
    EXPECT_EQ(seen.size(), characters.size());
    EXPECT_FALSE(kesvane::standin::glyph_for('a'));
    for (int i = 0; i < 50; ++i) {
        const std::string code = kesvane::standin::random_captcha_code();
        ASSERT_EQ(code.size(), 4u);
        EXPECT_EQ(code.find_first_of("01IOabcdefghijklmnopqrstuvwxyz"), std::string::npos) << code;
    }
}

} // namespace
