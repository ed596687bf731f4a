/*
 * Fills "{name}" placeholders from a JSON object in one left-to-right pass. Text lookup returns
 * the call-site fallback, or the key when the fallback is empty, with its placeholders filled.
 */
#include "core/translator.h"

#include <cctype>

namespace troka {

std::string fillPlaceholders(const std::string& text, const Json& params) {
  if (!params.is_object() || params.empty()) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      std::size_t j = i + 1;
      while (j < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) {
        ++j;
      }
      // A placeholder needs a closing brace and at least one name character. "{}", "{a-b}" or an
      // unclosed "{" are copied as text, one character at a time.
      if (j < text.size() && text[j] == '}' && j > i + 1) {
        auto it = params.find(text.substr(i + 1, j - i - 1));
        // A missing or null value leaves the placeholder exactly as written.
        if (it != params.end() && !it->is_null()) {
          if (it->is_string()) {
            out += it->get<std::string>();
          } else if (it->is_number_float()) {
            const double v = it->get<double>();
            // A whole float prints with no decimal part, so 3.0 gives "3", while 2.5 keeps
            // dump()'s form.
            out += v == static_cast<double>(static_cast<long long>(v))
                       ? std::to_string(static_cast<long long>(v))
                       : it->dump();
          } else {
            out += it->dump();
          }
          i = j + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string Translator::tkT(const std::string& key, const std::string& fallback,
                            const Json& params) const {
  return fillPlaceholders(fallback.empty() ? key : fallback, params);
}

}  // namespace troka
