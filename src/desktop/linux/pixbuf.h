#pragma once

#include "desktop/image.h"
#include "desktop/linux/gobject.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tavix::desktop {

/// A copy of the image in GDK's form.
inline Ref<GdkPixbuf> to_pixbuf(const Image& image)
{
    GBytes* pixels = g_bytes_new(image.rgba.data(), image.rgba.size());
    Ref<GdkPixbuf> pixbuf(
        gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, image.size, image.size, image.size * 4));
    g_bytes_unref(pixels);
    return pixbuf;
}

} // namespace tavix::desktop
