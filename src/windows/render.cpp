/*
 * Has librsvg draw each picture in turn on one cairo canvas, then turns the finished pixels into
 * straight RGBA bytes. A size below 1, or a picture that cannot be parsed or rendered, throws
 * `std::logic_error`, so no half-drawn image is returned.
 */
#include "windows/render.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>

namespace tavix::windows {

namespace {

void draw(cairo_t* canvas, int size, std::string_view picture)
{
    const std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(picture.data()), picture.size(), nullptr),
        g_object_unref);
    const RsvgRectangle square{0, 0, static_cast<double>(size), static_cast<double>(size)};
    if (!handle || !rsvg_handle_render_document(handle.get(), canvas, &square, nullptr))
        throw std::logic_error("the icon SVGs parse");
}

/// Cairo's pixels are words of alpha, red, green and blue, the colours multiplied by the alpha.
std::vector<std::uint8_t> to_straight_rgba(std::span<const std::uint32_t> pixels)
{
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const auto pixel : pixels) {
        const unsigned alpha = pixel >> 24;
        for (const int shift : {16, 8, 0}) {
            const unsigned colour = (pixel >> shift) & 0xFF;
            // Adding half the alpha rounds to the nearest: alpha 128 and colour 64 give (16320 +
            // 64) / 128 = 128. Alpha 0 would divide by zero and so gives 0, and the minimum keeps
            // a colour above its alpha within a byte.
            rgba.push_back(static_cast<std::uint8_t>(alpha ? std::min(255U, (colour * 255 + alpha / 2) / alpha) : 0));
        }
        rgba.push_back(static_cast<std::uint8_t>(alpha));
    }
    return rgba;
}

} // namespace

desktop::Image render_icon_svgs(int size, std::initializer_list<std::string_view> pictures)
{
    if (size < 1)
        throw std::logic_error("an icon size above 0");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    // The surface draws straight into `pixels`, so the vector is declared before it, to outlive
    // it, and must not be resized meanwhile.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, size,
                                            size, size * 4),
        cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> canvas(cairo_create(surface.get()), cairo_destroy);
    for (const auto picture : pictures)
        draw(canvas.get(), size, picture);
    // Cairo may hold drawing back, so it is flushed before the pixels are read.
    cairo_surface_flush(surface.get());
    return {size, to_straight_rgba(pixels)};
}

} // namespace tavix::windows
