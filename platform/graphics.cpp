#include "graphics.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first

#include <jpeglib.h>

namespace {

// A damaged header can claim a picture of billions of pixels; nothing we show comes near.
constexpr unsigned long long MaxPixels = 1ull << 26;

// libjpeg reports fatal errors through error_exit, which must not return; we jump
// back to the decoder instead of letting libjpeg end the program.
struct JpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Escape;
};

void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->Escape, 1);
}

void PrintNothing(j_common_ptr) {}

// Warnings are counted, not printed: libjpeg only warns about data that ends early
// or is damaged, and such a picture counts as not decoded.
void CountWarnings(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

// The setjmp lives here, with no local of this frame changed after it, so a jump back
// finds everything it needs in the caller's objects.
bool ReadImage(jpeg_decompress_struct &info, JpegErrorManager &errors, const unsigned char *data,
               std::size_t size, TBitmap &decoded)
{
    if (setjmp(errors.Escape))
        return false;

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (static_cast<unsigned long long>(info.image_width) * info.image_height > MaxPixels)
        return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    decoded.Width = static_cast<int>(info.output_width);
    decoded.Height = static_cast<int>(info.output_height);
    decoded.Rgb.resize(static_cast<std::size_t>(decoded.Width) * 3 * decoded.Height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.Rgb.data() + static_cast<std::size_t>(decoded.Width) * 3 * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return errors.Base.num_warnings == 0;
}

} // namespace

bool DecodeJpeg(const unsigned char *data, std::size_t size, TBitmap &out)
{
    out = TBitmap();
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = JumpOut;
    errors.Base.output_message = PrintNothing;
    errors.Base.emit_message = CountWarnings;

    TBitmap decoded;
    const bool read = ReadImage(info, errors, data, size, decoded);
    jpeg_destroy_decompress(&info);
    if (read)
        out = std::move(decoded);
    return read;
}
