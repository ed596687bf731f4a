#pragma once
// What a file is, told from its first bytes rather than from its name or a declared type. Pure.

#include <string>
#include <string_view>

namespace troka {

// The content type the bytes show: image/png, image/jpeg, image/gif, image/webp, image/svg+xml,
// application/pdf, video/mp4, video/webm, video/quicktime, text/plain, else
// application/octet-stream.
std::string sniffContentType(std::string_view head);

}  // namespace troka
