#pragma once
// The club logo the wizard stores: which files are taken and where they go. The type is read from
// the file's first bytes, never from its name or the type the browser reports, and the stored
// extension follows that type. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace troka::setup {

struct LogoType {
  std::string contentType;  // "image/png", "image/jpeg", "image/webp", "image/svg+xml"
  std::string extension;    // "png", "jpg", "webp", "svg"
  bool operator==(const LogoType&) const = default;
};

// The type `bytes` show: PNG, JPEG or WebP by their signatures; SVG when the file is UTF-8 text
// whose first element is an <svg> (after an optional XML declaration, comments or doctype).
// nullopt for anything else.
std::optional<LogoType> logoType(std::string_view bytes);

// "clubs-logos/{clubId}.{extension}"; nullopt when the club id is not a plain id (letters, digits,
// "_" and "-"), so nothing typed elsewhere can steer the object path.
std::optional<std::string> logoStoragePath(std::string_view clubId, std::string_view extension);

}  // namespace troka::setup
