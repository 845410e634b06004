/*
 * Draws a count as an SVG badge. The glyph paths are first laid side by side in font units, which
 * gives the width of the text; from that and the picture's size follow one scale, the pill's width
 * and the place of the text.
 */
#include "windows/badge.h"

#include "base/text.h"
#include "embedded/icons.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tavix::windows {

namespace {

constexpr std::size_t largest_count = 99;

// In font units.
constexpr float digit_height = 1490;
constexpr float side_bearing = 103;
constexpr float stroke_width = 265;

// As shares of the picture's size, and of the pill's height.
constexpr float pill_height_share = 0.625F;
constexpr float digit_height_share = 0.56F;
constexpr float margins_share = 0.44F;

struct Glyph {
    float advance;
    /// The path of the pen, with y pointing up from the baseline.
    std::string_view path;
};

constexpr Glyph plus{1206, "M103 745h1000M603 245v1000"};

/// The digits are paths, so that the badge looks the same whichever fonts are installed.
Glyph digit_glyph(char digit)
{
    // Line n holds digit n as its advance, a space and the path, so the order of the lines
    // matters. They are split once and kept.
    static const auto lines = text::lines(embedded::icons().find("digits.txt").value());
    const auto [advance, path] = text::split_once(lines.at(static_cast<std::size_t>(digit - '0')), ' ').value();
    return {static_cast<float>(text::to_number<int>(advance).value()), path};
}

} // namespace

std::string badge_svg(int size, std::size_t count)
{
    std::string paths;
    float pen = 0;
    const auto write = [&](const Glyph& glyph) {
        paths += fmt::format(R"svg(<path transform="translate({})" d="{}"/>)svg", pen, glyph.path);
        pen += glyph.advance;
    };
    for (const char digit : std::to_string(std::min(count, largest_count)))
        write(digit_glyph(digit));
    if (count > largest_count)
        write(plus);
    // The outer bearings don't count as text: a lone plus would be 1206 - 206 = 1000 wide, the
    // length of its bar.
    const float text_width = pen - 2 * side_bearing;

    const auto side = static_cast<float>(size);
    const float height = std::round(pill_height_share * side);
    const float margins = margins_share * height;
    // The height sets the scale unless the text would then be too wide. At size 32 the pill is 20
    // high with margins of 8.8, so text beyond about 3086 units is shrunk to fit 23.2 pixels.
    const float scale = std::min(digit_height_share * height / digit_height, (side - margins) / text_width);
    // Never narrower than high, so that a short count gets a circle.
    const float width = std::min(side, std::max(height, std::round(margins + text_width * scale)));
    const float left = side - width;
    const float baseline = (height + digit_height * scale) / 2;
    // Starts one bearing early, since the first glyph's path begins that far in.
    const float start = left + (width - text_width * scale) / 2 - side_bearing * scale;

    // The negative vertical scale turns the glyphs over, as y points down in SVG.
    return fmt::format(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {0} {0}">
        <rect x="{1}" width="{2}" height="{3}" rx="{4}" fill="#ff3b30"/>
        <g transform="translate({5} {6}) scale({7} -{7})" fill="none" stroke="#fff" stroke-width="{8}"
           stroke-linejoin="round">{9}</g></svg>)svg",
                       size, left, width, height, height / 2, start, baseline, scale, stroke_width, paths);
}

} // namespace tavix::windows
