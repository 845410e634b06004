#pragma once

#include <optional>
#include <span>
#include <string_view>

/// Files built into the program by tavix_embed() (cmake/Embed.cmake).
namespace tavix::embedded {

struct File {
    std::string_view name; ///< The path below the embedded folder, with "/" between its parts.
    std::string_view bytes;
};

struct Files {
    std::span<const File> all;

    constexpr std::optional<std::string_view> find(std::string_view name) const
    {
        for (const auto& file : all) {
            if (file.name == name)
                return file.bytes;
        }
        return std::nullopt;
    }
};

} // namespace tavix::embedded
