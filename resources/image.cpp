/*
 * Decodes bundled PNG pictures into 8-bit RGBA images and GIF files into fully composited RGBA
 * frames, checking size limits before memory is allocated. PNG goes through libpng with read and
 * error callbacks over an in-memory buffer; errors longjmp back into the two setjmp helpers, whose
 * false result DecodePng turns into ImageError. A GIF's sizes are first checked by a walk over its
 * blocks; giflib then reads the whole file, and each frame is drawn on one persistent canvas
 * according to its disposal mode. The Load functions fetch a named resource and put its name in
 * front of any error.
 */
#include "resources/image.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "resources/bundle.h"

namespace kelv::res {
namespace {

// Pictures beyond this are refused rather than allocated: the skin is a few hundred pixels.
constexpr std::uint32_t kMaxSide = 8192;
// 4 Mi pixels, e.g. 2048×2048; at 4 bytes a pixel one picture stays within 16 MiB.
constexpr std::uint64_t kMaxPixels = 4u * 1024u * 1024u;
// Caps all GIF frames together, each counted as a full canvas at 4 bytes a pixel.
constexpr std::uint64_t kMaxAnimationBytes = 128u * 1024u * 1024u;

// ---- PNG ----------------------------------------------------------------------------------
// libpng reports errors by longjmp. Only the two small functions below call setjmp, and
// nothing with a destructor lives in them or in the callbacks libpng runs, so a jump skips
// no C++ cleanup. Everything owning memory lives in DecodePng, above the jump.

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    // PngFail copies libpng's message here; a fixed array keeps C++ objects off the jump's path.
    char message[192];
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // size - pos never underflows since pos stops at size. A request past the end goes to
    // png_error, which runs PngFail and does not return.
    if (count > src->size - src->pos) png_error(png, "truncated data");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void PngFail(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    // The "%s" format copies a message containing '%' unchanged; snprintf truncates it to 191
    // characters.
    std::snprintf(src->message, sizeof src->message, "%s", message ? message : "error");
    // Jumps back to the setjmp of whichever helper is running.
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings.
void PngWarn(png_structp, png_const_charp) {}

// Reads the header and sets up expansion to 8-bit RGBA. False on error.
bool PngReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height,
                   png_size_t* rowBytes) {
    // setjmp returns 0 at first; after a png_error inside this function it returns nonzero and the
    // function reports false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    png_set_expand(png);  // palette -> RGB, grey below 8 bits -> 8, tRNS -> alpha
    // 16-bit samples are scaled to 8 bits, so every channel is one byte.
    if (depth == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // A picture with no alpha channel and no tRNS gets an opaque 0xFF appended to each pixel, e.g.
    // 3-byte RGB becomes 4-byte RGBA.
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Lets png_read_image deinterlace Adam7 pictures into whole rows.
    png_set_interlace_handling(png);
    // Applies the transforms so png_get_rowbytes reports the row size after expansion.
    png_read_update_info(png, info);
    *width = w;
    *height = h;
    *rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool PngReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    // png_read_image fills every row pointer at once; png_read_end then reads the chunks after the
    // image data.
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

class PngReadStruct {
  public:
    explicit PngReadStruct(PngSource* src) {
        // src is the error pointer too, so PngFail can reach the message buffer.
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, PngFail, PngWarn);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngReadStruct() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// ---- GIF ----------------------------------------------------------------------------------

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* out, int count) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    // A non-positive count reads nothing.
    if (count <= 0) return 0;
    // Near the end of the data fewer bytes than asked come back, which giflib sees as a short
    // read.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), src->size - src->pos);
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

// Walks the block structure before DGifSlurp so that a forged frame size cannot make it
// allocate gigabytes. Returns an error text, or "" when the sizes are acceptable.
std::string GifCheckSizes(std::span<const std::uint8_t> d) {
    // The walk starts after the 6-byte signature and the 7-byte logical screen descriptor.
    std::size_t p = 13;
    if (d.size() < p) return "truncated data";
    auto table = [](std::uint8_t flags) -> std::size_t {
        // With bit 7 set there are 2^(n+1) colours of 3 bytes, n being the low three bits; e.g.
        // flags 0x87 give 3*256 = 768 bytes.
        return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u;
    };
    // Byte 10 holds the screen descriptor's flags; its global colour table follows the descriptor.
    p += table(d[10]);
    auto skipSubBlocks = [&]() {
        while (p < d.size() && d[p] != 0) p += 1u + d[p];
        ++p;
    };
    std::uint64_t total = 0;
    while (p < d.size()) {
        std::uint8_t tag = d[p++];
        // 0x3B is the trailer, 0x21 an extension (a label byte, then sub-blocks) and 0x2C an image
        // descriptor.
        if (tag == 0x3B) break;
        if (tag == 0x21) {
            ++p;
            skipSubBlocks();
        } else if (tag == 0x2C) {
            if (p + 9 > d.size()) break;  // giflib reports the truncation itself
            // Width and height are little-endian at bytes 4..7 after the tag, following left and
            // top.
            std::uint64_t w = d[p + 4] | (d[p + 5] << 8);
            std::uint64_t h = d[p + 6] | (d[p + 7] << 8);
            // Checked for each frame and as a running total, so one huge frame and many moderate
            // ones are both refused before giflib allocates; e.g. 100 frames of 1024×1024 total
            // 400 MiB and fail.
            if (w * h > kMaxPixels) return "frame too large";
            total += w * h;
            if (total * 4 > kMaxAnimationBytes) return "animation too large";
            // Byte 8 holds the local flags; a local colour table follows the 9 descriptor bytes.
            p += 9 + table(d[p + 8]);
            ++p;  // LZW code size
            skipSubBlocks();
        } else {
            break;  // giflib decides what a stray byte means
        }
    }
    return {};
}

class GifFile {
  public:
    // DGifOpen reads the header through GifRead; on failure gif_ is null and error holds giflib's
    // code.
    GifFile(GifSource* src, int* error) : gif_(DGifOpen(src, GifRead, error)) {}
    ~GifFile() {
        int ignored = 0;
        if (gif_ != nullptr) DGifCloseFile(gif_, &ignored);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* get() const { return gif_; }

  private:
    GifFileType* gif_;
};

std::string GifErrorText(int code) {
    const char* text = GifErrorString(code);
    // GifErrorString can give null for a code it does not know.
    return text ? text : "unknown error";
}

}  // namespace

Image DecodePng(std::span<const std::uint8_t> data) {
    // The 8-byte signature is checked before libpng is set up.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        throw ImageError("not a PNG picture");
    }
    // The message array starts zeroed, so it is a terminated empty string until PngFail writes to
    // it.
    PngSource src{data.data(), data.size(), 0, {}};
    PngReadStruct reader(&src);
    if (reader.png() == nullptr || reader.info() == nullptr) {
        throw ImageError("PNG decoder could not start");
    }
    png_set_read_fn(reader.png(), &src, PngRead);
    // libpng refuses a wider or taller picture during png_read_info, and PngReadHeader then
    // reports it as damaged.
    png_set_user_limits(reader.png(), kMaxSide, kMaxSide);
#ifdef PNG_IGNORE_ADLER32
    // A fifth of the decoding time goes to zlib's checksum of the inflated rows; the CRC of
    // every chunk already checks each compressed byte, so a damaged picture still fails.
    png_set_option(reader.png(), PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_uint_32 width = 0, height = 0;
    png_size_t rowBytes = 0;
    // On failure src.message holds libpng's reason, written by PngFail.
    if (!PngReadHeader(reader.png(), reader.info(), &width, &height, &rowBytes)) {
        throw ImageError(std::string("PNG picture is damaged: ") + src.message);
    }
    // Each side may be up to 8192, but the product is limited too; e.g. 8192×8192 passes the side
    // limit and fails here.
    if (static_cast<std::uint64_t>(width) * height > kMaxPixels) {
        throw ImageError("PNG picture too large");
    }
    // The row pointers below assume exactly four bytes a pixel after the transforms.
    if (rowBytes != static_cast<png_size_t>(width) * 4) {
        throw ImageError("PNG picture has an unexpected pixel format");
    }
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // At most 4 Mi pixels of 4 bytes, so 16 MiB, given the checks above.
    image.rgba.resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    // Each row pointer addresses its slice of the one contiguous buffer, so libpng writes straight
    // into the image.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgba.data() + y * rowBytes;
    if (!PngReadRows(reader.png(), reader.info(), rows.data())) {
        throw ImageError(std::string("PNG picture is damaged: ") + src.message);
    }
    return image;
}

Animation DecodeGif(std::span<const std::uint8_t> data) {
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) {
        throw ImageError("not a GIF picture");
    }
    // The check runs before giflib, so DGifSlurp never sees a frame beyond the limits.
    if (std::string size = GifCheckSizes(data); !size.empty()) {
        throw ImageError("GIF picture is damaged: " + size);
    }
    GifSource src{data.data(), data.size(), 0};
    int error = 0;
    GifFile file(&src, &error);
    GifFileType* gif = file.get();
    if (gif == nullptr) throw ImageError("GIF picture is damaged: " + GifErrorText(error));
    // DGifSlurp reads all frames and their extensions into SavedImages.
    if (DGifSlurp(gif) != GIF_OK) {
        throw ImageError("GIF picture is damaged: " + GifErrorText(gif->Error));
    }
    if (gif->ImageCount <= 0) throw ImageError("GIF picture has no frames");
    const std::uint64_t width = static_cast<std::uint64_t>(gif->SWidth);
    const std::uint64_t height = static_cast<std::uint64_t>(gif->SHeight);
    // The logical screen sets the canvas size; a zero side or more than 4 Mi pixels is refused.
    if (width == 0 || height == 0 || width * height > kMaxPixels) {
        throw ImageError("GIF picture has an unusable screen size");
    }
    const std::uint64_t frameBytes = width * height * 4;
    // Every frame is stored as a full canvas copy; e.g. 512×512 is 1 MiB a frame, so more than 128
    // frames fail.
    if (frameBytes * static_cast<std::uint64_t>(gif->ImageCount) > kMaxAnimationBytes) {
        throw ImageError("GIF animation too large");
    }

    Animation anim;
    anim.width = static_cast<int>(width);
    anim.height = static_cast<int>(height);
    // The canvas starts transparent, and "restore to background" clears to transparent too,
    // as browsers do; the background colour index is ignored.
    std::vector<std::uint8_t> canvas(frameBytes, 0);
    std::vector<std::uint8_t> saved;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        // gcb starts with the values used for a frame without a graphics control block: no
        // disposal, no delay, no transparency.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map =
            frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        if (map == nullptr || map->Colors == nullptr) {
            throw ImageError("GIF frame " + std::to_string(i + 1) + " has no colour table");
        }
        const long left = frame.ImageDesc.Left, top = frame.ImageDesc.Top;
        const long fw = frame.ImageDesc.Width, fh = frame.ImageDesc.Height;
        // The frame rectangle is clipped to the screen; a frame wholly outside gives an empty
        // range and draws nothing.
        const long x0 = std::max(0L, left), y0 = std::max(0L, top);
        const long x1 = std::min(static_cast<long>(width), left + fw);
        const long y1 = std::min(static_cast<long>(height), top + fh);

        // For restore-to-previous the canvas is saved before drawing and restored after this frame
        // is emitted.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        if (frame.RasterBits != nullptr) {
            for (long y = y0; y < y1; ++y) {
                for (long x = x0; x < x1; ++x) {
                    // The raster is indexed in the frame's own unclipped coordinates; e.g. with
                    // left -5, canvas column 0 reads raster column 5.
                    int index = frame.RasterBits[(y - top) * fw + (x - left)];
                    // Transparent indexes and indexes beyond the table leave the canvas pixel
                    // unchanged.
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    std::uint8_t* px = &canvas[(static_cast<std::size_t>(y) * width + x) * 4];
                    px[0] = c.Red;
                    px[1] = c.Green;
                    px[2] = c.Blue;
                    px[3] = 0xFF;
                }
            }
        }
        AnimationFrame out;
        out.image.width = anim.width;
        out.image.height = anim.height;
        // Each frame keeps a full copy of the composited canvas, not just its own rectangle.
        out.image.rgba = canvas;
        // GIF delays are in hundredths of a second; e.g. 7 becomes 70 ms.
        out.delayMs = gcb.DelayTime * 10;
        anim.frames.push_back(std::move(out));

        // Disposal happens after the frame is emitted, so it shapes only the next frame;
        // background disposal clears the clipped rectangle to transparent.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (long y = y0; y < y1; ++y) {
                std::memset(&canvas[(static_cast<std::size_t>(y) * width + x0) * 4], 0,
                            static_cast<std::size_t>(std::max(0L, x1 - x0)) * 4);
            }
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            // saved was taken at the start of this frame, so the canvas returns to its state
            // before it.
            canvas = saved;
        }
    }
    return anim;
}

Image LoadPicture(std::string_view resourceName) {
    try {
        return DecodePng(Get(resourceName));
    } catch (const ImageError& e) {
        // The resource name is put in front of the decoder's message, e.g. "name: PNG picture too
        // large".
        throw ImageError(std::string(resourceName) + ": " + e.what());
    }
}

// Reads the size from the header bytes alone, without libpng.
PictureSize PngSize(std::span<const std::uint8_t> data) {
    // Signature, then the IHDR chunk: length 13, type, width and height big-endian.
    static constexpr std::uint8_t kIhdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (data.size() < 24 || png_sig_cmp(data.data(), 0, 8) != 0 ||
        !std::equal(std::begin(kIhdr), std::end(kIhdr), data.begin() + 8)) {
        throw ImageError("not a PNG picture");
    }
    // Width and height sit at bytes 16 and 20, after the 8-byte signature and the chunk's length
    // and type.
    auto be32 = [&data](std::size_t at) {
        return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
               (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // Only the side limit is checked here; the pixel-count limit applies when decoding.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        throw ImageError("PNG picture of an unusable size");
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

PictureSize LoadPictureSize(std::string_view resourceName) {
    try {
        return PngSize(Get(resourceName));
    } catch (const ImageError& e) {
        throw ImageError(std::string(resourceName) + ": " + e.what());
    }
}

Animation LoadAnimation(std::string_view resourceName) {
    try {
        return DecodeGif(Get(resourceName));
    } catch (const ImageError& e) {
        throw ImageError(std::string(resourceName) + ": " + e.what());
    }
}

}  // namespace kelv::res
